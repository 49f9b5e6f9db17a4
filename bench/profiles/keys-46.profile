# The benchmark's key-bound machine: AppleSMC answers all 46 GPU keys,
# alternating the two value types, every reading acceptable.
smc service=present
smc key=Tg0U type="flt " bytes=00002042       # 40.0
smc key=Tg0X type=sp78 bytes=2880             # 40.5
smc key=Tg0d type="flt " bytes=00002442       # 41.0
smc key=Tg0g type=sp78 bytes=2980             # 41.5
smc key=Tg0j type="flt " bytes=00002842       # 42.0
smc key=Tg1Y type=sp78 bytes=2a80             # 42.5
smc key=Tg1c type="flt " bytes=00002c42       # 43.0
smc key=Tg1g type=sp78 bytes=2b80             # 43.5
smc key=Tg0G type="flt " bytes=00003042       # 44.0
smc key=Tg0H type=sp78 bytes=2c80             # 44.5
smc key=Tg1U type="flt " bytes=00003442       # 45.0
smc key=Tg1k type=sp78 bytes=2d80             # 45.5
smc key=Tg0K type="flt " bytes=00003842       # 46.0
smc key=Tg0L type=sp78 bytes=2e80             # 46.5
smc key=Tg0e type="flt " bytes=00003c42       # 47.0
smc key=Tg0k type=sp78 bytes=2f80             # 47.5
smc key=Tf04 type="flt " bytes=00004042       # 48.0
smc key=Tf09 type=sp78 bytes=3080             # 48.5
smc key=Tf0A type="flt " bytes=00004442       # 49.0
smc key=Tf0B type=sp78 bytes=3180             # 49.5
smc key=Tf0D type="flt " bytes=00004842       # 50.0
smc key=Tf0E type=sp78 bytes=3280             # 50.5
smc key=Tf44 type="flt " bytes=00004c42       # 51.0
smc key=Tf49 type=sp78 bytes=3380             # 51.5
smc key=Tf4A type="flt " bytes=00005042       # 52.0
smc key=Tf4B type=sp78 bytes=3480             # 52.5
smc key=Tf4D type="flt " bytes=00005442       # 53.0
smc key=Tf4E type=sp78 bytes=3580             # 53.5
smc key=Tf14 type="flt " bytes=00005842       # 54.0
smc key=Tf18 type=sp78 bytes=3680             # 54.5
smc key=Tf19 type="flt " bytes=00005c42       # 55.0
smc key=Tf1A type=sp78 bytes=3780             # 55.5
smc key=Tf24 type="flt " bytes=00006042       # 56.0
smc key=Tf28 type=sp78 bytes=3880             # 56.5
smc key=Tf29 type="flt " bytes=00006442       # 57.0
smc key=Tf2A type=sp78 bytes=3980             # 57.5
smc key=Tg0f type="flt " bytes=00006842       # 58.0
smc key=Tg05 type=sp78 bytes=3a80             # 58.5
smc key=Tg0D type="flt " bytes=00006c42       # 59.0
smc key=Tg0T type=sp78 bytes=3b80             # 59.5
smc key=TGDD type="flt " bytes=00007042       # 60.0
smc key=TG0P type=sp78 bytes=3c80             # 60.5
smc key=TG0D type="flt " bytes=00007442       # 61.0
smc key=TG0H type=sp78 bytes=3d80             # 61.5
smc key=TG1D type="flt " bytes=00007842       # 62.0
smc key=TG1P type=sp78 bytes=3e80             # 62.5
