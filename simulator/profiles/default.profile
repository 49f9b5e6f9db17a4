# A plausible Apple-silicon laptop: the simulator's built-in machine.
#
# HID temperature sensors (page 0xff00, usage 5) in all three classes,
# sensors that fall into no class, and a few services of other kinds.
hid product="GPU MTR Temp Sensor1" temp=48.25
hid product="GPU MTR Temp Sensor4" temp=51.5
hid product="GPU Hotspot" temp=58.75
hid product="SOC MTR Temp Sensor0" temp=44.0
hid product="SOC MTR Temp Sensor2" temp=46.125
hid product="PMU tdie1" temp=41.5
hid product="PMU tdie3" temp=43.0
hid product="PMU tdev1" temp=33.5
hid product="NAND CH0 temp" temp=36.0
hid product="Battery" temp=31.25
hid product="gas gauge battery" temp=30.5
hid product="Apple Internal Keyboard / Trackpad" temp=none page=0x1 usage=0x6
hid product="Ambient Light Sensor" temp=none page=0xff0c usage=0x4
hid product=none temp=none page=0xff08 usage=0x3

# AppleSMC answers a handful of the GPU keys, in both value types.
smc service=present
smc key=Tg0U type="flt " bytes=00004442       # 49.0
smc key=Tg0X type="flt " bytes=00805042       # 52.125
smc key=Tg0d type="flt " bytes=00005c42       # 55.0
smc key=Tg1Y type=sp78 bytes=3540             # 53.25
smc key=Tf04 type=sp78 bytes=2f80             # 47.5
smc key=TG0P type="flt " bytes=00004842       # 50.0
smc key=TC0P type="flt " bytes=00002842       # 42.0, not a GPU key
smc key=TB0T type=sp78 bytes=1f00             # 31.0, not a GPU key
smc key=B0AV type=ui16 bytes=2f44             # battery millivolts
