#pragma once
// Program entry, window, command line and game options.

int WinMain(int argc, char** argv);
