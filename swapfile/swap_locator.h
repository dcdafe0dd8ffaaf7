// Finds SWAPPER.DAT through the SWAPPATH statement of CONFIG.SYS, or along
// DPATH when there is none.
#pragma once

#include <string>

// The swap file's path, empty when none was found; its 1-based drive number.
extern std::string SwapFilePath;
extern int SwapDriveNumber;

// Fills swapFilePath, or leaves it empty after telling the user why.
void locateSwapFile(std::string& swapFilePath);

// The path of the default CONFIG.SYS when none is named on the command line.
std::string bootConfigSysPath();
