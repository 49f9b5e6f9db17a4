/* Simulated Mach basics: the port type, the return code type and the
   current task's port. */
#ifndef THERMAL_SIM_MACH_H
#define THERMAL_SIM_MACH_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int kern_return_t;
typedef unsigned int mach_port_t;

extern mach_port_t mach_task_self_;

#ifdef __cplusplus
}
#endif

#endif
