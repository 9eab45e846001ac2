/*
 * Declares drawing and saving preferences, both without parameters or result.
 */
#pragma once
void RenderPreferencesPage();
void SavePreferences();
