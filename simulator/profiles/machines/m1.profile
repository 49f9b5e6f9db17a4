# Apple M1 (base chip), as public sensor dumps show it at idle.
#
# Facts: published HID and SMC sensor dumps of this machine, summarised in the
# table m1.tsv beside this profile. This replays those readings on the
# simulator; it is not a run on the Mac. Each HID name appears once, as in the
# facts, though the real machine has several services of some names, so its
# counts are higher than this profile's.
#
# Observed: every HID reading but the battery gauge's, and every SMC value
# (flt keys: the reading as a little-endian IEEE single-precision float).
# Filled in: "gas gauge battery", for which no value was posted: 27.0, the low
# end of the M3 Pro's observed 27.0..27.8 (the only observed battery gauge).
# Not listed: the GPU keys Tg1b and Tg4b, which some dumps show reading 0.0 at
# idle and recent macOS does not expose; the facts give no row for them.

hid product="ANE MTR Temp Sensor1"      temp=30.0  # observed 30.0
hid product="GPU MTR Temp Sensor1"      temp=30.0  # observed 30.0
hid product="GPU MTR Temp Sensor4"      temp=30.0  # observed 30.0
hid product="ISP MTR Temp Sensor5"      temp=30.0  # observed 30.0
hid product="NAND CH0 temp"             temp=24.0  # observed 24.0
hid product="PMGR SOC Die Temp Sensor0" temp=23.8000030517578125  # observed 23.8
hid product="PMGR SOC Die Temp Sensor1" temp=23.8000030517578125  # observed 23.8
hid product="PMGR SOC Die Temp Sensor2" temp=23.8000030517578125  # observed 23.8
hid product="PMU TP3w"                  temp=31.399993896484375  # observed 31.4
hid product="PMU tcal"                  temp=51.899993896484375  # observed 51.9, calibration reference
hid product="PMU tdev1"                 temp=25.3000030517578125  # observed 25.3
hid product="PMU tdev2"                 temp=25.399993896484375  # observed 25.4
hid product="PMU tdev3"                 temp=25.899993896484375  # observed 25.9
hid product="PMU tdev4"                 temp=-21.6999969482421875 # observed -21.7
hid product="PMU tdev5"                 temp=-21.6999969482421875 # observed -21.7
hid product="PMU tdev6"                 temp=25.3000030517578125  # observed 25.3
hid product="PMU tdev7"                 temp=26.899993896484375  # observed 26.9
hid product="PMU tdev8"                 temp=25.899993896484375  # observed 25.9
hid product="PMU tdie1"                 temp=32.1999969482421875  # observed 32.2
hid product="PMU tdie2"                 temp=29.399993896484375  # observed 29.4
hid product="PMU tdie4"                 temp=31.0  # observed 31.0
hid product="PMU tdie5"                 temp=30.899993896484375  # observed 30.9
hid product="PMU tdie6"                 temp=30.5  # observed 30.5
hid product="PMU tdie7"                 temp=31.0  # observed 31.0
hid product="PMU tdie8"                 temp=28.6999969482421875  # observed 28.7
hid product="PMU2 TR0Z"                 temp=51.899993896484375  # observed 51.9
hid product="PMU2 TR1d"                 temp=26.1999969482421875  # observed 26.2
hid product="PMU2 TR1l"                 temp=32.6999969482421875  # observed 32.7
hid product="PMU2 TR2d"                 temp=25.0  # observed 25.0
hid product="PMU2 TR2l"                 temp=32.5  # observed 32.5
hid product="PMU2 TR3b"                 temp=31.600006103515625  # observed 31.6
hid product="PMU2 TR3d"                 temp=25.3000030517578125  # observed 25.3
hid product="PMU2 TR4b"                 temp=32.600006103515625  # observed 32.6
hid product="PMU2 TR4d"                 temp=25.3000030517578125  # observed 25.3
hid product="PMU2 TR5b"                 temp=32.100006103515625  # observed 32.1
hid product="PMU2 TR5d"                 temp=26.1999969482421875  # observed 26.2
hid product="PMU2 TR6b"                 temp=32.600006103515625  # observed 32.6
hid product="PMU2 TR7b"                 temp=32.8000030517578125  # observed 32.8
hid product="PMU2 TR8b"                 temp=32.1999969482421875  # observed 32.2
hid product="SOC MTR Temp Sensor0"      temp=22.8000030517578125  # observed 22.8
hid product="SOC MTR Temp Sensor1"      temp=24.3000030517578125  # observed 24.3
hid product="SOC MTR Temp Sensor2"      temp=22.399993896484375  # observed 22.4
hid product="eACC MTR Temp Sensor0"     temp=20.899993896484375  # observed 20.9
hid product="eACC MTR Temp Sensor3"     temp=20.899993896484375  # observed 20.9
hid product="pACC MTR Temp Sensor2"     temp=19.5  # observed 19.5
hid product="pACC MTR Temp Sensor3"     temp=20.1999969482421875  # observed 20.2
hid product="pACC MTR Temp Sensor4"     temp=22.3000030517578125  # observed 22.3
hid product="pACC MTR Temp Sensor5"     temp=22.600006103515625  # observed 22.6
hid product="pACC MTR Temp Sensor7"     temp=20.399993896484375  # observed 20.4
hid product="pACC MTR Temp Sensor8"     temp=22.0  # observed 22.0
hid product="pACC MTR Temp Sensor9"     temp=21.1999969482421875  # observed 21.2
hid product="gas gauge battery"         temp=27.0  # filled in: none posted; low end of the M3 Pro's 27.0..27.8

smc key=tGA0 type="flt " size=4 bytes=00000000  # observed 0.0
smc key=tGA1 type="flt " size=4 bytes=00000000  # observed 0.0
smc key=tGAM type="flt " size=4 bytes=00000c42  # observed 35.0
smc key=tGMD type="flt " size=4 bytes=00000000  # observed 0.0
