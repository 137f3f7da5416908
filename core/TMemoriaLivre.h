#pragma once

// Once the current event has been handled, hands the heap memory freed meanwhile back to
// the system. The allocator keeps what a closed window and its picture downloads freed
// (much of it in the worker threads' arenas), so without this the program's resident size
// only grows across consultations. Does nothing where the C library offers no such call.
void Devolve_Memoria_Livre();

// Called once at start, before any thread exists: the threads share two heap arenas
// instead of one each, so memory freed by a worker is reused by the next one rather than
// left behind in an arena of its own.
void Limita_Arenas_De_Memoria();
