# AppleSMC is there but refuses the connection (as in a sandbox).
hid product="GPU MTR Temp Sensor1" temp=47.0
smc service=refused
