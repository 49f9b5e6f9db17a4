# 600 temperature sensors, more than hidthermal visits (512). The hottest
# GPU sensor sits past the limit and must not be seen.
hid product="GPU MTR Temp Sensor0" temp=40.0 repeat=300
hid product="PMU tdie1" temp=38.5 repeat=200
hid product="GPU Hotspot" temp=52.0 repeat=11
hid product="SOC MTR Temp Sensor0" temp=44.0
hid product="GPU MTR Temp Sensor9" temp=99.0 repeat=88
hid product="Keyboard" temp=none page=1 usage=6 repeat=4
smc key=Tg0U type="flt " bytes=00002042       # 40.0
