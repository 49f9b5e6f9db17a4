# Odd names and values: both programs must stay within their rules.
#
# Names with quotes, backslashes, control bytes and characters past ASCII,
# an empty name, a name longer than 255 bytes, numbers and missing
# properties. A Mac gives every name as UTF-8: bytes that are not UTF-8
# ("GPU \xff\xfe") reach a program decoded as MacRoman, as here.
hid product="GPU \"quoted\" \\ back\x01slash" temp=50.0
hid product="GPU \xcb\x87\xcb\x9b not utf-8" temp=51.0
hid product="" temp=60.0
hid product=number temp=61.0
hid product=none temp=62.0
hid product="GPU MTR Temp Sensor1 xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" temp=70.0
# Values outside the accepted range, and not numbers at all. Each is one a Mac
# can report (16.16 fixed point): its extremes stand in for the infinities and
# 1e308 no Mac gives, and 0.0, the lowest accepted reading, for -0.0.
hid product="GPU Hotspot" temp=nan
hid product="GPU Hotspot" temp=32767.9999847412109375
hid product="GPU Hotspot" temp=-32767.9999847412109375
hid product="GPU Hotspot" temp=0.0
hid product="GPU Hotspot" temp=115.0099945068359375
hid product="SOC MTR Temp Sensor0" temp=32767.9999847412109375
hid product="SOC MTR Temp Sensor0" temp=none
hid product="SOC MTR Temp Sensor0" temp=-40
hid product="PMU tdie1" temp=115

# Keys that answer badly in every way the controller can.
smc key=Tg0U type="flt " bytes=0000c07f       # NaN
smc key=Tg0X type="flt " bytes=0000807f       # +inf
smc key=Tg0d type=sp78 bytes=7fff             # 127.99
smc key=Tg0g type=sp78 bytes=0a00             # 10.0, the lowest accepted
smc key=Tg0j type="flt " bytes=00004442 size=0
smc key=Tg1Y type="flt " bytes=00004442 size=33
smc key=Tg1c type="flt " bytes=00004442 size=32
smc key=Tg1g type="ui32" bytes=00004442
smc key=Tg0G type="flt " bytes=00004442 info=fail
smc key=Tg0H type="flt " bytes=00004442 info=short
smc key=Tg1U type="flt " bytes=00004442 info=result:1
smc key=Tg1k type="flt " bytes=00004442 read=fail
smc key=Tg0K type="flt " bytes=00004442 read=short
smc key=Tg0L type="flt " bytes=00004442 read=result:0x84
smc key=Tg0e type=sp78 bytes=2d80 size=4       # command 5 size mismatch
smc key=Tg0k type=sp78 bytes=2d80             # 45.5, the one good key
