push 's', ''; setVariable; push 'i', 0; setVariable
loop:
push 'i'; getVariable; push SIZE; less2; not; if done
push 's', 's'; getVariable; push 'ab'; add2; setVariable
push 'i', 'i'; getVariable; increment; setVariable
jump loop
done:
push 's'; getVariable; push 'length'; getMember; trace
