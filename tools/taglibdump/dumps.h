#pragma once

// Each prints what TagLib reads from the file as one JSON object on standard output and returns the
// program's exit code (0 when TagLib accepted the file).
int dumpId3(const char *path);
int dumpAsf(const char *path);
int dumpMp4(const char *path);
int dumpRiffInfo(const char *path);
