#pragma once

// Has the allocator give every block of a megabyte or more its own mapping, returned to the
// system when it is freed. Call once, first thing in main, before any thread starts.
//
// By default glibc raises that bound to the size of each mapped block freed, up to 32 MB: after
// the first table file is let go, the grid's and the key lists' blocks of a few megabytes come
// from the heaps of the threads that made them, and what a table switch frees there stays with
// the process. On 15 processors the window's peak after twenty table switches was then nearly
// twice as high, for about a tenth of a second less per switch.
//
// It also keeps the allocator to four heaps for all threads rather than one per thread: the
// texts a reading thread makes (an owner's address, for a moment, before the grid views it in
// the file) are freed on the window's thread, and each heap kept the room of its own share;
// with one heap per processor that was about 10 MB of the process after an owners' load, and
// with four no load took longer.
void mapLargeBlocksApart();
