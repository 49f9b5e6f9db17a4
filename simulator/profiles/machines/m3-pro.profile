# Apple M3 Pro, as public sensor dumps show it at idle.
#
# Facts: published HID and SMC sensor dumps of this machine, summarised in the
# table m3.tsv beside this profile. This replays those readings on the
# simulator; it is not a run on the Mac. Each HID name appears once, as in the
# facts, though the real machine has several services of some names, so its
# counts are higher than this profile's.
#
# Observed: "PMU tcal", "NAND CH0 temp", "noname", and every SMC value (flt
# keys: the reading as a little-endian IEEE single-precision float).
# Filled in from ranges: the facts give 40.0..41.7 over the PMU tdie group and
# 28.3..37.0 over the tdev group, so tdie1 and tdev1 read the high ends (the
# hottest readings observed) and the other members the low ends; soc_c is the
# observed 41.7. "gas gauge battery" (27.0..27.8) reads the high end.
# Filled in: the bytes of the 8-byte "ioft" keys: their encoding is not known
# here, so they hold the observed value as a little-endian 64-bit number with
# 16 fraction bits, a guess.

hid product="PMU tdie1"         temp=41.6999969482421875  # observed 40.0..41.7 over the tdie group; the high end
hid product="PMU tdie2"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie3"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie4"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie5"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie6"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie7"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie8"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie9"         temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdie10"        temp=40.0  # filled in: low end of the group's observed 40.0..41.7
hid product="PMU tdev1"         temp=37.0  # observed 28.3..37.0 over the tdev group; the high end
hid product="PMU tdev2"         temp=28.3000030517578125  # filled in: low end of the group's observed 28.3..37.0
hid product="PMU tdev3"         temp=28.3000030517578125  # filled in: low end of the group's observed 28.3..37.0
hid product="PMU tdev4"         temp=28.3000030517578125  # filled in: low end of the group's observed 28.3..37.0
hid product="PMU tdev5"         temp=28.3000030517578125  # filled in: low end of the group's observed 28.3..37.0
hid product="PMU tdev6"         temp=28.3000030517578125  # filled in: low end of the group's observed 28.3..37.0
hid product="PMU tdev7"         temp=28.3000030517578125  # filled in: low end of the group's observed 28.3..37.0
hid product="PMU tdev8"         temp=28.3000030517578125  # filled in: low end of the group's observed 28.3..37.0
hid product="PMU tcal"          temp=51.899993896484375  # observed 51.9, calibration reference
hid product="gas gauge battery" temp=27.8000030517578125  # observed 27.0..27.8; the high end
hid product="NAND CH0 temp"     temp=29.0  # observed 29.0
hid product="noname"            temp=0.0   # observed 0.0

smc key=TG0B type=ioft size=8 bytes=3333170000000000  # observed 23.2; bytes filled in, follows the battery
smc key=TG0C type=ioft size=8 bytes=0000170000000000  # observed 23.0; bytes filled in, follows the battery
smc key=TG0H type=ioft size=8 bytes=0000170000000000  # observed 23.0; bytes filled in, follows the battery
smc key=TG0V type=ioft size=8 bytes=3333170000000000  # observed 23.2; bytes filled in, follows the battery
smc key=TG1B type=ioft size=8 bytes=3333170000000000  # observed 23.2; bytes filled in, follows the battery
smc key=TG2B type=ioft size=8 bytes=9a19170000000000  # observed 23.1; bytes filled in, follows the battery
smc key=Tf10 type="flt " size=4 bytes=0ad7a33c  # observed 0.02, idle sentinel
smc key=Tf11 type="flt " size=4 bytes=52b84e40  # observed 3.23, idle sentinel
smc key=Tf12 type="flt " size=4 bytes=ec517cc1  # observed -15.77, idle sentinel
smc key=Tf14 type="flt " size=4 bytes=3d0a0e42  # observed 35.51
smc key=Tf15 type="flt " size=4 bytes=f628a641  # observed 20.77
smc key=Tf16 type="flt " size=4 bytes=aec78d42  # observed 70.89, implausible at idle
smc key=Tf18 type="flt " size=4 bytes=52b80d42  # observed 35.43
smc key=Tf19 type="flt " size=4 bytes=8fc20b42  # observed 34.94
smc key=Tf1A type="flt " size=4 bytes=85eb0a42  # observed 34.73
smc key=Tf1C type="flt " size=4 bytes=0000803f  # observed 1.0, constant at idle
smc key=Tf1D type="flt " size=4 bytes=3d0a0e42  # observed 35.51
smc key=Tf1E type="flt " size=4 bytes=7b140e42  # observed 35.52
smc key=Tf20 type="flt " size=4 bytes=0ad723bc  # observed -0.01, idle sentinel
smc key=Tf21 type="flt " size=4 bytes=7b14be40  # observed 5.94, idle sentinel
smc key=Tf22 type="flt " size=4 bytes=ae4751c1  # observed -13.08, idle sentinel
smc key=Tf24 type="flt " size=4 bytes=85ebf341  # observed 30.49
smc key=Tf25 type="flt " size=4 bytes=d7a39c41  # observed 19.58
smc key=Tf26 type="flt " size=4 bytes=0a578d42  # observed 70.67, implausible at idle
smc key=Tf28 type="flt " size=4 bytes=c3f5f241  # observed 30.37
smc key=Tf29 type="flt " size=4 bytes=48e1f041  # observed 30.11
smc key=Tf2C type="flt " size=4 bytes=0000803f  # observed 1.0, constant at idle
smc key=Tf2D type="flt " size=4 bytes=85ebf341  # observed 30.49
smc key=Tf2E type="flt " size=4 bytes=0ad7f341  # observed 30.48
smc key=Tg00 type="flt " size=4 bytes=7b14f841  # observed 31.01
smc key=Tg01 type="flt " size=4 bytes=713d0f42  # observed 35.81
smc key=Tg04 type="flt " size=4 bytes=713d0042  # observed 32.06
smc key=Tg05 type="flt " size=4 bytes=d7a31842  # observed 38.16
smc key=Tg0C type="flt " size=4 bytes=5c8ff841  # observed 31.07
smc key=Tg0D type="flt " size=4 bytes=14ae1442  # observed 37.17
smc key=Tg0K type="flt " size=4 bytes=0000f641  # observed 30.75
smc key=Tg0L type="flt " size=4 bytes=66661342  # observed 36.85
smc key=Tg0U type="flt " size=4 bytes=48e1f441  # observed 30.61
smc key=Tg0V type="flt " size=4 bytes=0ad71242  # observed 36.71
smc key=Tg0u type="flt " size=4 bytes=295c0042  # observed 32.09
smc key=Tg0v type="flt " size=4 bytes=8fc21842  # observed 38.19
smc key=Tg12 type="flt " size=4 bytes=8fc2f741  # observed 30.97
smc key=Tg13 type="flt " size=4 bytes=ae471442  # observed 37.07
smc key=Tg1A type="flt " size=4 bytes=b81ef341  # observed 30.39
smc key=Tg1B type="flt " size=4 bytes=c3f51142  # observed 36.49
smc key=Tg1k type="flt " size=4 bytes=0000f641  # observed 30.75
smc key=Tg1l type="flt " size=4 bytes=66661342  # observed 36.85
smc key=TCMb type="flt " size=4 bytes=5c8f4142  # observed 48.39
smc key=TCMz type="flt " size=4 bytes=a4708b42  # observed 69.72
smc key=Ta05 type="flt " size=4 bytes=666646c0  # observed -3.1
smc key=TVH2 type="flt " size=4 bytes=0ad723bd  # observed -0.04
smc key=TVHC type="flt " size=4 bytes=9a9919bf  # observed -0.6
