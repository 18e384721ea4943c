#pragma once

// The whole run of quenvar-cli: build-information switches, else one command.
// Returns the exit status, 0 or 1.
int utf8main(int argc, char** argv);

// The result text is encoded and written this many UTF-16 code units at a time.
const int resultSliceLength = 65536;
