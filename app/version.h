/*
 * Declares the version text, a constant string callers must not free.
 */
#pragma once

const char* KwzVersionText();
