#pragma once
// The Java virtual machine: OpenJDK 17's libjvm, opened at run time from the
// path found when the program was configured.
//
// A process can make one machine only (a destroyed one cannot be made again),
// so the machine, once made, lives until the process ends and a later
// platJava_Create hands back the same one.

#include <jni.h>

// The library to open; the configured one unless set (tests point it at a
// file that is not there to see the host start without a machine).
void platJava_SetLibraryPath(const char* path);
// An option for the machine made next (such as "-Xcheck:jni"); at most 8.
void platJava_AddOption(const char* option);
// Makes the machine with the class path (entries separated by ':'), or hands
// back the one made before (its class path stays what it was). 1 with the
// machine and the environment of this thread, else 0 with a message logged:
// no library, no entry point, a refusal by the machine, or a machine that is
// not of Java 17.
int platJava_Create(const char* classPath, JavaVM** ppVM, JNIEnv** ppEnv);
// Lines of the machine's own output that report a JNI misuse ("WARNING in
// native method", or local references past their capacity), counted since
// the process began.
unsigned platJava_NumWarnings();
