#pragma once

// Once the current event has been handled, hands the heap memory freed meanwhile back to
// the system. The allocator keeps what a closed window and its picture downloads freed
// (much of it in the worker threads' arenas), so without this the program's resident size
// only grows across consultations. Does nothing where the C library offers no such call.
void Devolve_Memoria_Livre();

// Called once at start, before any thread exists:
// - the threads share two heap arenas instead of one each, so memory freed by a worker is
//   reused by the next one rather than left behind in an arena of its own;
// - blocks of 2 MiB and more (only an outsized answer needs them) are taken from the system
//   and handed straight back when freed. Left to itself the C library raises that bound to
//   the size of the last such block freed, and the next outsized answer then stays in the
//   heap after use.
void Ajusta_Alocador_De_Memoria();
