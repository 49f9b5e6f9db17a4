# Apple M2 Max, as public sensor dumps show it at idle.
#
# Facts: published HID and SMC sensor dumps of this machine, summarised in the
# table m2.tsv beside this profile. This replays those readings on the
# simulator; it is not a run on the Mac. Each HID name appears once, as in the
# facts: the real machine has 64 matching services under these 29 names, so
# its counts are higher than this profile's.
#
# Observed: "PMU tdie0" (38.0..38.2 at idle; the high end is used, the hottest
# reading the dumps show), "PMU tcal", "noname", and every SMC value (flt keys:
# the reading as a little-endian IEEE single-precision float).
# Filled in:
# - the other PMU sensors (tdie1..10, tdev1..8, TP*), for which no value was
#   posted: 38.0 each, the low end of tdie0's range, so none is hotter than
#   what was observed and soc_c stays the observed 38.2.
# - "NAND CH0 temp": 42.0, the M2 Ultra's observed NAND reading.
# - "gas gauge battery": 27.0, the low end of the M3 Pro's observed 27.0..27.8.
# - the bytes of the 8-byte "ioft" keys: their encoding is not known here, so
#   they hold the observed value as a little-endian 64-bit number with 16
#   fraction bits, a guess.

hid product="PMU tdie0"         temp=38.1999969482421875  # observed 38.0..38.2 at idle; the high end
hid product="PMU tdie1"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie2"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie3"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie4"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie5"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie6"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie7"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie8"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie9"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdie10"        temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU TP0s"          temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU TP1g"          temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU TP1s"          temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU TP2g"          temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU TP2s"          temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU TP3g"          temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev1"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev2"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev3"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev4"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev5"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev6"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev7"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tdev8"         temp=38.0  # filled in: none posted; low end of tdie0's 38.0..38.2
hid product="PMU tcal"          temp=51.899993896484375  # observed 51.9, calibration reference
hid product="gas gauge battery" temp=27.0  # filled in: none posted; low end of the M3 Pro's 27.0..27.8
hid product="NAND CH0 temp"     temp=42.0  # filled in: none posted; the M2 Ultra's observed 42.00
hid product="noname"            temp=0.0   # observed 0.0

smc key=Tg0W type="flt " size=4 bytes=713df241  # observed 30.28
smc key=Tg0X type="flt " size=4 bytes=66661342  # observed 36.85
smc key=Tg0e type="flt " size=4 bytes=b81ef541  # observed 30.64
smc key=Tg0f type="flt " size=4 bytes=295c1142  # observed 36.34
smc key=Tg0i type="flt " size=4 bytes=8fc2f141  # observed 30.22
smc key=Tg0j type="flt " size=4 bytes=14ae0f42  # observed 35.92
smc key=Tg1g type="flt " size=4 bytes=295cf141  # observed 30.17
smc key=Tg1h type="flt " size=4 bytes=e17a0f42  # observed 35.87
smc key=Tg1k type="flt " size=4 bytes=14aeef41  # observed 29.96
smc key=Tg1l type="flt " size=4 bytes=d7a30e42  # observed 35.66
smc key=Tg2W type="flt " size=4 bytes=7b14f041  # observed 30.01
smc key=Tg2X type="flt " size=4 bytes=ae471242  # observed 36.57
smc key=Tg2e type="flt " size=4 bytes=9a99f141  # observed 30.20
smc key=Tg2f type="flt " size=4 bytes=9a990f42  # observed 35.90
smc key=Tg3Y type="flt " size=4 bytes=f628f841  # observed 31.02
smc key=Tg3Z type="flt " size=4 bytes=48e11242  # observed 36.72
smc key=TG0B type=ioft size=8 bytes=66e6190000000000  # observed 25.90; bytes filled in, follows the battery
smc key=TG0C type=ioft size=8 bytes=0000190000000000  # observed 25.00; bytes filled in, follows the battery
smc key=TG0H type=ioft size=8 bytes=0000190000000000  # observed 25.00; bytes filled in, follows the battery
smc key=TG0V type=ioft size=8 bytes=66e6190000000000  # observed 25.90; bytes filled in, follows the battery
smc key=TG1B type=ioft size=8 bytes=33b3190000000000  # observed 25.70; bytes filled in, follows the battery
smc key=TG2B type=ioft size=8 bytes=66e6190000000000  # observed 25.90; bytes filled in, follows the battery
smc key=Tf00 type="flt " size=4 bytes=0ad7a33c  # observed 0.02, idle sentinel
smc key=Tf01 type="flt " size=4 bytes=b81eed40  # observed 7.41, idle sentinel
smc key=Tf02 type="flt " size=4 bytes=33331fc1  # observed -9.95, idle sentinel
smc key=Tf04 type="flt " size=4 bytes=52b80542  # observed 33.43
smc key=Tf05 type="flt " size=4 bytes=f628b441  # observed 22.52
smc key=Tf06 type="flt " size=4 bytes=5c8fa042  # observed 80.28, implausible at idle
smc key=Tf08 type="flt " size=4 bytes=52b8fe41  # observed 31.84
smc key=Tf09 type="flt " size=4 bytes=5c8f0542  # observed 33.39
smc key=Tf0A type="flt " size=4 bytes=7b140142  # observed 32.27
smc key=Tf0B type="flt " size=4 bytes=9a990142  # observed 32.40
smc key=Tf0E type="flt " size=4 bytes=52b80542  # observed 33.43
smc key=Tf10 type="flt " size=4 bytes=0ad723bc  # observed -0.01, idle sentinel
smc key=Tf11 type="flt " size=4 bytes=52b83a41  # observed 11.67
smc key=Tf12 type="flt " size=4 bytes=713d36c1  # observed -11.39, idle sentinel
smc key=Tf14 type="flt " size=4 bytes=48e1fe41  # observed 31.86
smc key=Tf15 type="flt " size=4 bytes=f628b441  # observed 22.52
smc key=Tf16 type="flt " size=4 bytes=8fc29542  # observed 74.88, implausible at idle
smc key=Tf18 type="flt " size=4 bytes=3d0af941  # observed 31.13
smc key=Tf19 type="flt " size=4 bytes=6666fc41  # observed 31.55
smc key=Tf1A type="flt " size=4 bytes=8fc2fd41  # observed 31.72
smc key=Tf1B type="flt " size=4 bytes=f628fc41  # observed 31.52
smc key=Tf1E type="flt " size=4 bytes=48e1fe41  # observed 31.86
smc key=Tf20 type="flt " size=4 bytes=00000000  # observed 0.00, idle sentinel
smc key=Tf21 type="flt " size=4 bytes=cdcc4c41  # observed 12.80
smc key=Tf22 type="flt " size=4 bytes=ec5148c1  # observed -12.52, idle sentinel
smc key=Tf24 type="flt " size=4 bytes=f6280042  # observed 32.04
smc key=Tf25 type="flt " size=4 bytes=f628b441  # observed 22.52
smc key=Tf26 type="flt " size=4 bytes=00009842  # observed 76.00, implausible at idle
smc key=Tf28 type="flt " size=4 bytes=48e1fe41  # observed 31.86
smc key=Tf29 type="flt " size=4 bytes=8fc2fd41  # observed 31.72
smc key=Tf2A type="flt " size=4 bytes=52b8fc41  # observed 31.59
smc key=Tf2B type="flt " size=4 bytes=5c8ffe41  # observed 31.82
smc key=Tf2E type="flt " size=4 bytes=f6280042  # observed 32.04
smc key=Tf30 type="flt " size=4 bytes=8fc2f53c  # observed 0.03, idle sentinel
smc key=Tf31 type="flt " size=4 bytes=f628a440  # observed 5.13, idle sentinel
smc key=Tf32 type="flt " size=4 bytes=000004c1  # observed -8.25, idle sentinel
smc key=Tf34 type="flt " size=4 bytes=1f850742  # observed 33.88
smc key=Tf35 type="flt " size=4 bytes=6666b641  # observed 22.80
smc key=Tf36 type="flt " size=4 bytes=14ae7342  # observed 60.92, implausible at idle
smc key=Tf38 type="flt " size=4 bytes=cdcc0042  # observed 32.20
smc key=Tf39 type="flt " size=4 bytes=295c0742  # observed 33.84
smc key=Tf3A type="flt " size=4 bytes=8fc20342  # observed 32.94
smc key=Tf3B type="flt " size=4 bytes=66660342  # observed 32.85
smc key=Tf3E type="flt " size=4 bytes=1f850742  # observed 33.88
smc key=Tf40 type="flt " size=4 bytes=0ad7233c  # observed 0.01, idle sentinel
smc key=Tf41 type="flt " size=4 bytes=48e19a40  # observed 4.84, idle sentinel
smc key=Tf42 type="flt " size=4 bytes=e17aecc0  # observed -7.39, idle sentinel
smc key=Tf44 type="flt " size=4 bytes=3d0a0042  # observed 32.01
smc key=Tf45 type="flt " size=4 bytes=0ad7b141  # observed 22.23
smc key=Tf46 type="flt " size=4 bytes=48e16442  # observed 57.22, implausible at idle
smc key=Tf48 type="flt " size=4 bytes=6666f841  # observed 31.05
smc key=Tf49 type="flt " size=4 bytes=48e1fe41  # observed 31.86
smc key=Tf4A type="flt " size=4 bytes=a470fd41  # observed 31.68
smc key=Tf4B type="flt " size=4 bytes=a470fd41  # observed 31.68
smc key=Tf4E type="flt " size=4 bytes=3d0a0042  # observed 32.01
smc key=TCMb type="flt " size=4 bytes=66661342  # observed 36.85
smc key=TCMz type="flt " size=4 bytes=ae471942  # observed 38.32
