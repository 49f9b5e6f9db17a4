#ifndef COMMON_OUTPUT_H
#define COMMON_OUTPUT_H

/* The exit status of a program once it has written WHAT to standard
 * output: 0 when all of it was written; 1 when any of it could not be
 * (a full disk, a closed descriptor), after one line on standard error
 * that names PROGRAM, WHAT and the system's reason. */
int output_finish(const char *program, const char *what);

#endif
