# Apple M1 Ultra, as public sensor dumps show its SMC GPU keys at idle.
#
# Facts: published SMC sensor dumps of this machine, summarised in the table
# m1.tsv beside this profile. This replays those readings on the simulator; it
# is not a run on the Mac.
#
# Observed: every SMC value (flt keys: the reading as a little-endian IEEE
# single-precision float). Nothing is filled in.
# The facts list no HID sensor for this machine, so this profile has no HID
# service; the real machine has them, and what hidthermal prints here says
# nothing about it.

smc key=Tg04 type="flt " size=4 bytes=d7a30842  # observed 34.16
smc key=Tg05 type="flt " size=4 bytes=85eb2742  # observed 41.98
smc key=Tg0C type="flt " size=4 bytes=8fc20942  # observed 34.44
smc key=Tg0D type="flt " size=4 bytes=c3f52842  # observed 42.24
smc key=Tg0K type="flt " size=4 bytes=0ad70042  # observed 32.21
smc key=Tg0L type="flt " size=4 bytes=b81e2042  # observed 40.03
smc key=Tg0S type="flt " size=4 bytes=9a99f941  # observed 31.2
smc key=Tg0T type="flt " size=4 bytes=c3f51b42  # observed 38.99
smc key=Tg0a type="flt " size=4 bytes=c3f50242  # observed 32.74
smc key=Tg0b type="flt " size=4 bytes=f6282242  # observed 40.54
smc key=Tg0i type="flt " size=4 bytes=52b80242  # observed 32.68
smc key=Tg0j type="flt " size=4 bytes=00002242  # observed 40.5
smc key=Tg0q type="flt " size=4 bytes=5c8ffe41  # observed 31.82
smc key=Tg0r type="flt " size=4 bytes=e17a1e42  # observed 39.62
smc key=Tg0y type="flt " size=4 bytes=d7a30042  # observed 32.16
smc key=Tg0z type="flt " size=4 bytes=85eb1f42  # observed 39.98
smc key=TCMb type="flt " size=4 bytes=48e13c42  # observed 47.22
smc key=TCMz type="flt " size=4 bytes=c3f55242  # observed 52.74
