// Makes the font engine, the catalogue look-ups, the text object bounds and
// layout, and the Text tool's selected characters the model's text services.
#pragma once

void InstallTextServices();
