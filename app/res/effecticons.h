// The path-effect menu items' icons, built at registration as bitmap
// resources: two overlapping squares shown melded, intersected, subtracted
// and punched.
#pragma once

// Registers the four icons under AppInstance once.
void RegisterPathEffectIcons();
