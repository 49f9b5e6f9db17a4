# Apple M1 Pro / M1 Max, as public sensor dumps show it at idle.
#
# Facts: published HID and SMC sensor dumps of these machines, summarised in
# the table m1.tsv beside this profile (one set of rows for both chips). This
# replays those readings on the simulator; it is not a run on the Mac. Each
# HID name appears once, as in the facts, though the real machine has several
# services of some names, so its counts are higher than this profile's.
#
# Observed: every SMC value (flt keys: the reading as a little-endian IEEE
# single-precision float), and "PMU tcal" as about 51.
# Filled in:
# - the PMU tdie sensors, for which no value was posted: 38.0 each, the low
#   end of the M2 Max's observed idle 38.0..38.2, the nearest machine in the
#   facts with an idle die reading. soc_c for this machine is therefore not
#   an observed value.
# - "PMU tcal": 51.9, what the calibration reference reads on every machine
#   where the dumps give it exactly.
# - "gas gauge battery": 27.0, the low end of the M3 Pro's observed 27.0..27.8.
# - the bytes of the 8-byte "ioft" keys: their encoding is not known here, so
#   they hold the observed value as a little-endian 64-bit number with 16
#   fraction bits, a guess.

hid product="PMU tdie1"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tdie2"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tdie4"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tdie5"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tdie6"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tdie7"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tdie8"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tdie9"         temp=38.0  # filled in: none posted; the M2 Max's idle die low end
hid product="PMU tcal"          temp=51.899993896484375  # observed ~51; filled in as the 51.9 other machines read, calibration reference
hid product="gas gauge battery" temp=27.0  # filled in: none posted; low end of the M3 Pro's 27.0..27.8

smc key=TG0B type=ioft size=8 bytes=66661b0000000000  # observed 27.4; bytes filled in, follows the battery
smc key=TG0C type=ioft size=8 bytes=00001b0000000000  # observed 27.0; bytes filled in, follows the battery
smc key=TG0H type=ioft size=8 bytes=00001b0000000000  # observed 27.0; bytes filled in, follows the battery
smc key=TG0V type=ioft size=8 bytes=66661b0000000000  # observed 27.4; bytes filled in, follows the battery
smc key=TG1B type=ioft size=8 bytes=cd4c1b0000000000  # observed 27.3; bytes filled in, follows the battery
smc key=TG2B type=ioft size=8 bytes=66661b0000000000  # observed 27.4; bytes filled in, follows the battery
smc key=Tg04 type="flt " size=4 bytes=f6281242  # observed 36.54
smc key=Tg05 type="flt " size=4 bytes=c3f53642  # observed 45.74
smc key=Tg0C type="flt " size=4 bytes=5c8f0e42  # observed 35.64
smc key=Tg0D type="flt " size=4 bytes=295c3342  # observed 44.84
smc key=Tg0K type="flt " size=4 bytes=7b140b42  # observed 34.77
smc key=Tg0L type="flt " size=4 bytes=48e12f42  # observed 43.97
smc key=Tg0S type="flt " size=4 bytes=f6280e42  # observed 35.54
smc key=Tg0T type="flt " size=4 bytes=c3f53242  # observed 44.74
smc key=TCMb type="flt " size=4 bytes=a4705742  # observed 53.86
smc key=TCMz type="flt " size=4 bytes=8fc27642  # observed 61.69
smc key=Te00 type="flt " size=4 bytes=33331642  # observed 37.55
smc key=Te01 type="flt " size=4 bytes=d7a34b42  # observed 50.91
smc key=Te02 type="flt " size=4 bytes=00006442  # observed 57.0
