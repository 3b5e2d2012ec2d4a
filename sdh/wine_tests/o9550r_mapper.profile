# An O9550R whose mapper setup, one port's frame setup (VS 1 port 1) and the
# frame-setup copy group answer whatever the family module gives them, for
# the mapper dialogs' wine test.
model O9550R
sysname "TARVO-O9550R-MAPPER"
firmware "V1.00.00"
slot 8 Q-E1
param mapper_type 1
object P.1.3.1.1.2.1 integer 1 rw
object P.1.3.1.1.3.1 integer 1 rw
object P.1.3.1.1.4.1 integer 0 rw
object P.1.3.3.1.3.1.1 integer 1 rw
object P.1.3.3.1.4.1.1 integer 1 rw
object P.1.3.3.1.5.1.1 integer 1 rw
object P.1.3.3.1.11.1.1 integer 1 rw
object P.1.3.2.1.0 integer 0 rw
object P.1.3.2.2.0 integer 0 rw
object P.1.3.2.3.0 integer 0 rw
object P.1.3.2.4.0 integer 0 rw
object P.1.3.2.5.0 integer 0 rw
object P.1.3.2.6.0 integer 0 rw
object P.1.3.2.7.0 integer 0 rw
