/* The frame of one simulated call (call.cpp). Every platform call starts
 * with sim_call_begin and ends with sim_call_end or sim_call_end_object; a
 * fallible one asks sim_call_fails in between, once its arguments are
 * traced. */
#ifndef THERMAL_SIM_CALL_H
#define THERMAL_SIM_CALL_H

struct sim_object;

/* Starts the simulator if the program's first call came before its
 * constructor did, and begins the call's trace line. */
void sim_call_begin(const char *function);
/* The same for a call whose first argument is an object: traces it and
 * returns it (see sim_object_get). */
sim_object *sim_call_begin_on(const char *function, const void *handle, int wanted_kind,
                              const char *role);
/* Counts one fallible call and says whether the profile's fault rules make
 * it fail (`argument` is what a rule with an argument compares, else null).
 * When it fails the line is ended as " -> RESULT fault". */
int sim_call_fails(const char *argument, const char *result_format, ...)
	__attribute__((format(printf, 2, 3)));
void sim_call_end(void);
/* Ends the line as " -> OBJECT". */
void sim_call_end_object(const void *handle);

#endif
