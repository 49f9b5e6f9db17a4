# Apple M3 (base chip), as public sensor dumps show its SMC GPU keys.
#
# Facts: published SMC sensor dumps of this machine, summarised in the table
# m3.tsv beside this profile. This replays those readings on the simulator; it
# is not a run on the Mac.
#
# Observed: every SMC value (flt keys: the reading as a little-endian IEEE
# single-precision float). Nothing is filled in.
# The facts list no HID sensor for this machine, so this profile has no HID
# service; the real machine has them, and what hidthermal prints here says
# nothing about it.

smc key=Tg0C type="flt " size=4 bytes=33331942  # observed 38.3
smc key=Tg0D type="flt " size=4 bytes=cdcc3042  # observed 44.2
smc key=Tg0O type="flt " size=4 bytes=00001a42  # observed 38.5
smc key=Tg0P type="flt " size=4 bytes=9a993142  # observed 44.4
smc key=Tg0W type="flt " size=4 bytes=33331942  # observed 38.3
smc key=Tg0X type="flt " size=4 bytes=cdcc3042  # observed 44.2
smc key=Tg0a type="flt " size=4 bytes=66661842  # observed 38.1
smc key=Tg0b type="flt " size=4 bytes=00003042  # observed 44.0
smc key=Tg0i type="flt " size=4 bytes=66661842  # observed 38.1
