push 'o', 'x', 0, 1; initObject; setVariable; push 'i', 0; setVariable
loop:
push 'i'; getVariable; push SIZE; less2; not; if done
push 'o'; getVariable; push 'x', 'o'; getVariable; push 'x'; getMember; push 'i'; getVariable; add2; push 1000003; modulo; setMember
push 'i', 'i'; getVariable; increment; setVariable
jump loop
done:
push 'o'; getVariable; push 'x'; getMember; trace
