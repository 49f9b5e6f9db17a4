# A machine whose AppleSMC service cannot be found: keythermal reports the
# missing service; the HID sensors are as usual.
hid product="GPU MTR Temp Sensor1" temp=47.0
hid product="GPU Hotspot" temp=55.5
hid product="SOC MTR Temp Sensor0" temp=43.25
hid product="PMU tdie1" temp=40.0
smc service=absent
