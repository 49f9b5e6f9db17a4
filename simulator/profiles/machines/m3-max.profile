# Apple M3 Max, as public sensor dumps show its SMC keys at idle.
#
# Facts: published SMC sensor dumps of this machine, summarised in the table
# m3.tsv beside this profile. This replays those readings on the simulator; it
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

smc key=Tf00 type="flt " size=4 bytes=0ad7a3bc  # observed -0.02, idle sentinel
smc key=Tf01 type="flt " size=4 bytes=1f85e340  # observed 7.11, idle sentinel
smc key=Tf02 type="flt " size=4 bytes=1f85e3c0  # observed -7.11, idle sentinel
smc key=Tf04 type="flt " size=4 bytes=48e12042  # observed 40.22
smc key=Tf05 type="flt " size=4 bytes=48e18841  # observed 17.11
smc key=Tf06 type="flt " size=4 bytes=52388942  # observed 68.61, implausible at idle
smc key=Tf08 type="flt " size=4 bytes=e17a0d42  # observed 35.37
smc key=Tf09 type="flt " size=4 bytes=a4701742  # observed 37.86
smc key=Tf0A type="flt " size=4 bytes=ec511042  # observed 36.08
smc key=Tf0B type="flt " size=4 bytes=48e12042  # observed 40.22
smc key=Tf0C type="flt " size=4 bytes=0000803f  # observed 1.0, constant at idle
smc key=Tf0D type="flt " size=4 bytes=48e12042  # observed 40.22
smc key=Tf0E type="flt " size=4 bytes=48e12042  # observed 40.22
smc key=Tf10 type="flt " size=4 bytes=0ad7a33c  # observed 0.02, idle sentinel
smc key=Tf11 type="flt " size=4 bytes=ae470d41  # observed 8.83, idle sentinel
smc key=Tf12 type="flt " size=4 bytes=8fc211c1  # observed -9.11, idle sentinel
smc key=Tf14 type="flt " size=4 bytes=a4700e42  # observed 35.61
smc key=Tf15 type="flt " size=4 bytes=00009241  # observed 18.25
smc key=Tf16 type="flt " size=4 bytes=00006e42  # observed 59.5, implausible at idle
smc key=Tf18 type="flt " size=4 bytes=ae470a42  # observed 34.57
smc key=Tf19 type="flt " size=4 bytes=295c0c42  # observed 35.09
smc key=Tf1A type="flt " size=4 bytes=5c8f0d42  # observed 35.39
smc key=Tf1B type="flt " size=4 bytes=48e10b42  # observed 34.97
smc key=Tf1C type="flt " size=4 bytes=0000803f  # observed 1.0, constant at idle
smc key=Tf1D type="flt " size=4 bytes=a4700e42  # observed 35.61
smc key=Tf1E type="flt " size=4 bytes=a4700e42  # observed 35.61
smc key=Tf20 type="flt " size=4 bytes=0ad7a3bc  # observed -0.02, idle sentinel
smc key=Tf21 type="flt " size=4 bytes=52b81a41  # observed 9.67, idle sentinel
smc key=Tf22 type="flt " size=4 bytes=c3f52cc1  # observed -10.81, idle sentinel
smc key=Tf24 type="flt " size=4 bytes=ec510e42  # observed 35.58
smc key=Tf25 type="flt " size=4 bytes=713d9441  # observed 18.53
smc key=Tf26 type="flt " size=4 bytes=295c6042  # observed 56.09, implausible at idle
smc key=Tf28 type="flt " size=4 bytes=48e10a42  # observed 34.72
smc key=Tf29 type="flt " size=4 bytes=14ae0c42  # observed 35.17
smc key=Tf2A type="flt " size=4 bytes=66660d42  # observed 35.35
smc key=Tf2B type="flt " size=4 bytes=295c0b42  # observed 34.84
smc key=Tf2D type="flt " size=4 bytes=ec510e42  # observed 35.58
smc key=Tf2E type="flt " size=4 bytes=ec510e42  # observed 35.58
smc key=Tf30 type="flt " size=4 bytes=0ad7a3bc  # observed -0.02, idle sentinel
smc key=Tf31 type="flt " size=4 bytes=00002441  # observed 10.25
smc key=Tf32 type="flt " size=4 bytes=a47031c1  # observed -11.09, idle sentinel
smc key=Tf34 type="flt " size=4 bytes=ec511642  # observed 37.58
smc key=Tf35 type="flt " size=4 bytes=e17a9641  # observed 18.81
smc key=Tf36 type="flt " size=4 bytes=8fc26b42  # observed 58.94, implausible at idle
smc key=Tf38 type="flt " size=4 bytes=c3f50f42  # observed 35.99
smc key=Tf39 type="flt " size=4 bytes=1f851442  # observed 37.13
smc key=Tf3A type="flt " size=4 bytes=7b141342  # observed 36.77
smc key=Tf3B type="flt " size=4 bytes=713d1542  # observed 37.31
smc key=Tf3C type="flt " size=4 bytes=0000803f  # observed 1.0, constant at idle
smc key=Tf3D type="flt " size=4 bytes=ec511642  # observed 37.58
smc key=Tf3E type="flt " size=4 bytes=ec511642  # observed 37.58
smc key=Tf40 type="flt " size=4 bytes=0ad7233c  # observed 0.01, idle sentinel
smc key=Tf41 type="flt " size=4 bytes=ae470d41  # observed 8.83, idle sentinel
smc key=Tf42 type="flt " size=4 bytes=3d0affc0  # observed -7.97, idle sentinel
smc key=Tf44 type="flt " size=4 bytes=f6281042  # observed 36.04
smc key=Tf45 type="flt " size=4 bytes=9a998f41  # observed 17.95
smc key=Tf46 type="flt " size=4 bytes=f6a88442  # observed 66.33, implausible at idle
smc key=Tf48 type="flt " size=4 bytes=33330d42  # observed 35.3
smc key=Tf49 type="flt " size=4 bytes=b81e0e42  # observed 35.53
smc key=Tf4A type="flt " size=4 bytes=295c0d42  # observed 35.34
smc key=Tf4B type="flt " size=4 bytes=14ae0e42  # observed 35.67
smc key=Tf4C type="flt " size=4 bytes=0000803f  # observed 1.0, constant at idle
smc key=Tf4D type="flt " size=4 bytes=f6281042  # observed 36.04
smc key=Tf4E type="flt " size=4 bytes=f6281042  # observed 36.04
smc key=Tf9F type="flt " size=4 bytes=ec511442  # observed 37.08
smc key=TfA0 type="flt " size=4 bytes=a4701642  # observed 37.61
smc key=Tg00 type="flt " size=4 bytes=14ae0b42  # observed 34.92
smc key=Tg01 type="flt " size=4 bytes=14ae2d42  # observed 43.42
smc key=Tg04 type="flt " size=4 bytes=1f850c42  # observed 35.13
smc key=Tg05 type="flt " size=4 bytes=1f852442  # observed 41.13
smc key=Tg0C type="flt " size=4 bytes=ae470c42  # observed 35.07
smc key=Tg0D type="flt " size=4 bytes=ae470c42  # observed 35.07
smc key=Tg0K type="flt " size=4 bytes=5c8f0d42  # observed 35.39
smc key=Tg0L type="flt " size=4 bytes=5c8f0d42  # observed 35.39
smc key=Tg0y type="flt " size=4 bytes=ae470d42  # observed 35.32
smc key=Tg0z type="flt " size=4 bytes=ae472542  # observed 41.32
smc key=Tg16 type="flt " size=4 bytes=d7a30d42  # observed 35.41
smc key=Tg17 type="flt " size=4 bytes=d7a30d42  # observed 35.41
smc key=Tg1E type="flt " size=4 bytes=ec510d42  # observed 35.33
smc key=Tg1F type="flt " size=4 bytes=ec510d42  # observed 35.33
smc key=Tg1s type="flt " size=4 bytes=c3f50d42  # observed 35.49
smc key=Tg1t type="flt " size=4 bytes=c3f50d42  # observed 35.49
smc key=Tg1x type="flt " size=4 bytes=85eb0b42  # observed 34.98
smc key=Tg1y type="flt " size=4 bytes=85eb0b42  # observed 34.98
smc key=Tg21 type="flt " size=4 bytes=14ae0d42  # observed 35.42
smc key=Tg22 type="flt " size=4 bytes=14ae2542  # observed 41.42
smc key=Tg29 type="flt " size=4 bytes=14ae0a42  # observed 34.67
smc key=Tg2A type="flt " size=4 bytes=14ae0a42  # observed 34.67
smc key=Tg2H type="flt " size=4 bytes=b81e0b42  # observed 34.78
smc key=Tg2I type="flt " size=4 bytes=b81e2342  # observed 40.78
smc key=Tg33 type="flt " size=4 bytes=b81e0c42  # observed 35.03
smc key=Tg34 type="flt " size=4 bytes=b81e2442  # observed 41.03
smc key=Tg3B type="flt " size=4 bytes=00000a42  # observed 34.5
smc key=Tg3C type="flt " size=4 bytes=00000a42  # observed 34.5
smc key=Tg3J type="flt " size=4 bytes=5c8f0942  # observed 34.39
smc key=Tg3K type="flt " size=4 bytes=5c8f2142  # observed 40.39
smc key=Tg3x type="flt " size=4 bytes=cdcc0942  # observed 34.45
smc key=Tg3y type="flt " size=4 bytes=cdcc2142  # observed 40.45
smc key=TG0B type=ioft size=8 bytes=33b3160000000000  # observed 22.7; bytes filled in, follows the battery
smc key=TG0C type=ioft size=8 bytes=0000160000000000  # observed 22.0; bytes filled in, follows the battery
smc key=TG0H type=ioft size=8 bytes=0000160000000000  # observed 22.0; bytes filled in, follows the battery
smc key=TG0V type=ioft size=8 bytes=33b3160000000000  # observed 22.7; bytes filled in, follows the battery
smc key=TG1B type=ioft size=8 bytes=33b3160000000000  # observed 22.7; bytes filled in, follows the battery
smc key=TG2B type=ioft size=8 bytes=0000160000000000  # observed 22.0; bytes filled in, follows the battery
smc key=TCMb type="flt " size=4 bytes=48e15542  # observed 53.47
smc key=TCMz type="flt " size=4 bytes=5c8f9142  # observed 72.78
smc key=TV2S type="flt " size=4 bytes=1f8577c1  # observed -15.47
smc key=Ta09 type="flt " size=4 bytes=cdcc2cc0  # observed -2.7
