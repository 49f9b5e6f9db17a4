# The benchmark's service-bound machine: 512 HID temperature sensors, the
# most a run visits, named like a large machine's: GPU core and hotspot,
# SoC, and sensors that fall into no class.
hid product="GPU MTR Temp Sensor1" temp=48.25 repeat=96
hid product="GPU MTR Temp Sensor4" temp=51.5 repeat=32
hid product="GPU Hotspot" temp=58.75 repeat=64
hid product="SOC MTR Temp Sensor0" temp=44.0 repeat=96
hid product="PMU tdie1" temp=41.5 repeat=64
hid product="PMU2 tdev3" temp=39.0 repeat=32
hid product="NAND CH0 temp" temp=36.0 repeat=64
hid product="gas gauge battery" temp=30.5 repeat=64
smc service=present
