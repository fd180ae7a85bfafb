#pragma once

// The one place where the windows open each other: each shows the window,
// building it on first use, so that no window includes another's header.
void showMainWindow();
void showModelsWindow();
void showHelpWindow();
void showAboutWindow();
