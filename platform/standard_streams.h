// The standard streams the program starts with. A program started with one of
// them closed would hand that descriptor number to the first file a library
// opens (the window system's connection, say), and every line written to the
// stream would then go into that file.
//
// What a backend defines: the one function below. standard_streams_posix.cpp
// serves POSIX systems; a system without descriptor numbers may do nothing.
#pragma once

// Opens each of standard input, output and error that is closed on the null
// device. Called first thing in main, before any library opens anything.
void openClosedStandardStreams();

// Whether stream (0, 1 or 2) was closed when the program started: a tool
// whose output was closed reports it instead of writing into nothing.
bool standardStreamWasClosed(int stream);
