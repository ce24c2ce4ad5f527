defineFunction 'f', fend, 'a'
push 'a'; getVariable; push 1; add2; return
fend:
push 's', 0; setVariable; push 'i', 0; setVariable
loop:
push 'i'; getVariable; push SIZE; less2; not; if done
push 's', 's'; getVariable; push 'i'; getVariable; push 1, 'f'; callFunction; add2; push 1000003; modulo; setVariable
push 'i', 'i'; getVariable; increment; setVariable
jump loop
done:
push 's'; getVariable; trace
