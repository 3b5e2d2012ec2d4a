# A Z9400E-VIR16 whose tributaries are all protected pairs (the odd slot of
# each pair stands for both): T3, T1, E3 and FOM7, for the TPSG dialogs and
# the line interfaces of the T1 and T3 ports.
model Z9400E-VIR16
sysname "TARVO-PROTECTION"
firmware "V1.00.00"
slot 1 T3-PRTD
slot 2 T3-PRTD
slot 3 T1-PRTD ports=28 mode=2
slot 4 T1-PRTD ports=28 mode=2
slot 5 E3-PRTD tpsg_status=3
slot 6 E3-PRTD
slot 7 FOM7-PRTD tpsg=4
slot 8 FOM7-PRTD
param psu1 5
param psu2 2
param naming 1
param xcu_augs 8
