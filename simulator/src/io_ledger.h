/* The ledger of IOKit service objects and connections (io_ledger.cpp). */
#ifndef THERMAL_SIM_IO_LEDGER_H
#define THERMAL_SIM_IO_LEDGER_H

enum sim_io_kind { SIM_IO_SERVICE = 1, SIM_IO_CONNECTION };

unsigned sim_io_new(int kind); /* 0 when the table is full */
/* 1 when `value` names an open object of `kind`; else records a fault. */
int sim_io_get(unsigned value, int kind, const char *role);
void sim_io_close(unsigned value);
/* An IOKit object as svcN or connN, or a number not ours as itself. */
void sim_trace_io(unsigned value);

#endif
