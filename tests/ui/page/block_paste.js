// A block copied from a spreadsheet and pasted into any of the three data fields fills the
// columns: three columns fill all three, two fill the field pasted into and the next one; tabs,
// semicolons and spaces separate the cells, a heading line is left out, and anything else pastes
// as usual.
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const { check, problems } = ui.checks();
const columns = () => [byId('concentrations').value, byId('total-organisms').value, byId('dead-organisms').value];

// Pastes as the clipboard would; answers whether the page took the paste over.
function paste(id, text) {
  const transfer = new DataTransfer();
  transfer.setData('text/plain', text);
  const event = new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true });
  byId(id).focus();
  byId(id).dispatchEvent(event);
  return event.defaultPrevented;
}

const reset = () => { for (const id of ['concentrations', 'total-organisms', 'dead-organisms']) byId(id).value = 'x'; };

reset();
check('tab block into the dead column', paste('dead-organisms', 'Konc.\tX0\tXt\r\n0\t20\t1\r\n1,5\t20\t3\r\n3\t20\t9\r\n'), true);
check('tab block fills the three', columns(), ['0\n1,5\n3', '20\n20\n20', '1\n3\n9']);

reset();
paste('total-organisms', '0,5;10;2\n1;10;4');
check('semicolons, decimal commas', columns(), ['0,5\n1', '10\n10', '2\n4']);

reset();
paste('concentrations', '0.5 10 2\n1   10 4');
check('spaces', columns(), ['0.5\n1', '10\n10', '2\n4']);

reset();
paste('total-organisms', '20\t1\n20\t5');
check('two columns from the middle field', columns(), ['x', '20\n20', '1\n5']);

reset();
paste('concentrations', '1\t20\n2\t20');
check('two columns from the first field', columns(), ['1\n2', '20\n20', 'x']);

reset();
paste('dead-organisms', '20\t1\n20\t5');
check('two columns into the last field fill the last two', columns(), ['x', '20\n20', '1\n5']);

reset();
check('one column pastes as usual', paste('concentrations', '1\n2\n3'), false);
check('ragged block pastes as usual', paste('concentrations', '1\t2\n3'), false);
check('four columns paste as usual', paste('concentrations', '1\t2\t3\t4'), false);
check('untouched by a usual paste', columns(), ['x', 'x', 'x']);

// The pasted block calculates: the control row goes to the control, the commas read as points.
reset();
paste('concentrations', '0\t20\t2\n1\t20\t3\n2\t20\t5\n4\t20\t10\n8\t20\t16\n16\t20\t20');
const { analysisArguments } = await ui.module('page/data.js');
check('pasted arguments', analysisArguments().args, {
  data: { concentrations: [1, 2, 4, 8, 16], total_organisms: [20, 20, 20, 20, 20], dead_organisms: [3, 5, 10, 16, 20] },
  control: { total: 20, dead: 2 }, control_limit: 0.1,
});
await ui.click('calculate-btn');
await ui.waitFor(() => byId('results-container').offsetParent !== null && !byId('calculate-btn').disabled);
const saved = await window.vexamor.invoke('load_settings', {});
check('the pasted form is saved', saved.concentrations, '0\n1\n2\n4\n8\n16');

if (problems.length) fail(problems.length + ' problems:\n' + problems.join('\n'));
return 'ok';
