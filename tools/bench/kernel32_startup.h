#pragma once

// The program's start-up steps over RACEFEED.INI (and the terminal's Hideterm.INI) made the way
// the program made them before it had a store of its own: each read and write one call of
// kernel32's narrow profile functions on the file in the Windows directory, names and values in
// code page 932. For the benchmarks that hold the program's start-up to it. Windows only.
namespace kernel32_startup {

// The start-up's reads and writes in their order; false when no download folder was found (the
// program would end after its message there).
bool run();

} // namespace kernel32_startup
