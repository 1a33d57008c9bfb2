#pragma once

// How the process keeps the memory it frees. A batch of saves or loads works with blocks of
// hundreds of kilobytes to megabytes (a tag with its covers, a chunk of a file, a container's
// chunks) for every file. Memory that the process touches for the first time costs a page fault
// for every page, which on virtual machines costs tens of microseconds each: more than the copy the
// block is for. Programs call apply() once at their start, before their first thread.
class HeapPolicy
{
public:
    HeapPolicy() = delete;

    // Blocks below 16 MiB come from the heap, and the heap keeps up to 32 MiB of freed memory at its
    // end instead of handing it back, so that the next file's blocks take pages already there.
    static void apply();
};
