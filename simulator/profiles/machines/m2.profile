# Apple M2 (base chip), as public sensor dumps show its SMC keys at idle.
#
# Facts: published SMC sensor dumps of this machine, summarised in the table
# m2.tsv beside this profile. This replays those readings on the simulator; it
# is not a run on the Mac.
#
# Observed: every SMC value (flt keys: the reading as a little-endian IEEE
# single-precision float).
# Filled in: the bytes of the 8-byte "ioft" keys: their encoding is not known
# here, so they hold the observed value as a little-endian 64-bit number with
# 16 fraction bits, a guess.
# The facts list no HID sensor for this machine, so this profile has no HID
# service; the real machine has them, and what hidthermal prints here says
# nothing about it.

smc key=TG0B type=ioft size=8 bytes=33b31c0000000000  # observed 28.7; bytes filled in, follows the battery
smc key=TG0C type=ioft size=8 bytes=00001c0000000000  # observed 28.0; bytes filled in, follows the battery
smc key=TG0H type=ioft size=8 bytes=00001c0000000000  # observed 28.0; bytes filled in, follows the battery
smc key=TG0V type=ioft size=8 bytes=33b31c0000000000  # observed 28.7; bytes filled in, follows the battery
smc key=TG1B type=ioft size=8 bytes=33b31c0000000000  # observed 28.7; bytes filled in, follows the battery
smc key=TG2B type=ioft size=8 bytes=33331c0000000000  # observed 28.2; bytes filled in, follows the battery
smc key=Tg0e type="flt " size=4 bytes=ae47f941  # observed 31.16
smc key=Tg0f type="flt " size=4 bytes=7b140f42  # observed 35.77
smc key=Tg0m type="flt " size=4 bytes=7b14fa41  # observed 31.26
smc key=Tg0n type="flt " size=4 bytes=e17a0f42  # observed 35.87
smc key=Tg0q type="flt " size=4 bytes=c3f5fe41  # observed 31.87
smc key=Tg0r type="flt " size=4 bytes=85eb1142  # observed 36.48
smc key=TCMb type="flt " size=4 bytes=14ae1742  # observed 37.92
smc key=TCMz type="flt " size=4 bytes=14ae2142  # observed 40.42
smc key=Ta09 type="flt " size=4 bytes=ae47f940  # observed 7.79
smc key=TVM1 type="flt " size=4 bytes=33334741  # observed 12.45
