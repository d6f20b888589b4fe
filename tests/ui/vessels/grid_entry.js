// The vessel grid typed in: the switch shows it, times are added in their place and removed, a
// bad cell is refused naming its row, vessel and column, and a typed test calculates per time
// with the endpoint naming the values.
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const { check, problems } = ui.checks();
const heads = () => Array.from(byId('observations-grid').tHead.rows[0].cells, (cell) => cell.firstChild ? cell.firstChild.textContent : '');
const rowInputs = (r) => Array.from(byId('observations-grid').tBodies[0].rows[r].querySelectorAll('input.grid-cell'));
// Types a row as a user would: each cell gets its text and its input and change events.
const typeRow = (r, cells) => rowInputs(r).forEach((input, c) => {
  input.value = cells[c];
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
});
const { gridRows } = await ui.module('page/grid.js');

check('simple entry shown at first', [byId('simple-entry').hidden, byId('vessel-entry').hidden], [false, true]);
await ui.set('data-entry-mode', 'vessels');
check('grid shown by the switch', [byId('simple-entry').hidden, byId('vessel-entry').hidden], [true, false]);
check('default times', heads(), ['Koncentracija', 'Posuda', 'Izloženo', '24 h', '48 h', '']);

typeRow(0, ['0', 'A', '10', '0', '1']);
await ui.set('new-time', '36');
await ui.click('add-time-btn');
check('a time goes in its place', heads(), ['Koncentracija', 'Posuda', 'Izloženo', '24 h', '36 h', '48 h', '']);
check('its cells are empty, the others kept', gridRows()[0], ['0', 'A', '10', '0', '', '1']);
await ui.set('new-time', '24');
await ui.click('add-time-btn');
check('a time twice is refused', byId('error-container').textContent, 'Greška: Vrijeme 24 h već je u tablici.');
byId('observations-grid').tHead.rows[0].cells[4].querySelector('button').click();
check('a time removed with its cells', gridRows()[0], ['0', 'A', '10', '0', '1']);

// Four rows at the start; more are added by the button.
await ui.click('add-row-btn');
await ui.click('add-row-btn');
const test = [
  ['0', 'A', '10', '0', '1'], ['0', 'B', '10', '0', '0'],
  ['1,5', 'A', '10', '1', '3'], ['1,5', 'B', '10', '2', '4'],
  ['3', 'A', '10', '5', '8'], ['3', 'B', '10', '6', 'x'],
];
test.forEach((cells, r) => typeRow(r, cells));
byId('error-container').innerHTML = '';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent !== '' && !byId('calculate-btn').disabled);
check('bad cell named', byId('error-container').textContent,
  'Greška: Redak 6 (posuda B), stupac „48 h”: „x” nije cijeli broj veći ili jednak 0 (upisuje se samo znamenkama).');

// More affected than exposed reads cleanly; the analysis refuses it, naming the vessel.
typeRow(5, ['3', 'B', '10', '6', '12']);
byId('error-container').innerHTML = '';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent !== '' && !byId('calculate-btn').disabled);
const countRefusal = byId('error-container').textContent;
if (!/\bB\b/.test(countRefusal) || !countRefusal.includes('12')) problems.push('more affected than exposed: ' + countRefusal);

typeRow(5, ['3', 'B', '10', '6', '9']);
await ui.set('method', 'Logit (najveća vjerodostojnost)');
await ui.click('calculate-btn');
await ui.waitFor(() => !byId('result-tabs').hidden && !byId('calculate-btn').disabled);
check('tabs per time, mortality names LC50', Array.from(document.querySelectorAll('#result-tabs .result-tab'), (t) => t.textContent),
  ['24 h', '48 h', 'LC50 kroz vrijeme']);
check('first time shown', document.querySelector('#result-tabs .active').textContent, '24 h');
check('the vessels counted as dead', document.querySelector('.vessel-section th:last-child').textContent, 'Uginulo');
check('data table pooled at 24 h', Array.from(document.querySelectorAll('#chart-extras-wrapper tbody tr'))
  .slice(0, 3).map((row) => row.cells[2].textContent), ['0', '3', '11']);
await ui.snapshot('main', 'vessels-typed.png');

// Immobilised organisms may recover: a fall is calculated and shown as that time's warning, and
// the values are named EC50 / "imobilizirano".
typeRow(4, ['3', 'A', '10', '8', '5']);
await ui.set('endpoint', 'immobilisation');
await ui.click('calculate-btn');
await ui.waitFor(() => document.querySelector('#result-tabs .result-tab:last-child').textContent === 'EC50 kroz vrijeme' &&
  !byId('calculate-btn').disabled);
document.querySelectorAll('#result-tabs .result-tab')[1].click();
check('the fall warned at 48 h', Array.from(document.querySelectorAll('.warnings-section p'), (p) => p.textContent),
  ['• Koncentracija 3, posuda "A": broj imobiliziranih pada s 8 (24 h) na 5 (48 h).']);
check('the vessels counted as immobilised', document.querySelector('.vessel-section th:last-child').textContent, 'Imobilizirano');

// The log takes one entry per time of the result on the screen; the report lays out every time.
byId('error-container').innerHTML = '';
await ui.set('test-substance', 'CuSO4');
await ui.click('save-btn');
await ui.waitFor(() => (byId('success-container').textContent !== '' || byId('error-container').textContent !== '') &&
  !byId('save-btn').disabled);
if (!byId('success-container').textContent.startsWith('Podaci uspješno spremljeni u: ')) {
  problems.push('log: ' + byId('success-container').textContent + byId('error-container').textContent);
}
const entries = await window.vexamor.invoke('read_log_header', {});
if (!String(entries).includes('Observation Time (h)')) problems.push('log header ' + entries);
byId('success-container').textContent = '';
await ui.click('print-btn');
await ui.waitFor(() => (byId('success-container').textContent !== '' || byId('error-container').textContent !== '') &&
  !byId('print-btn').disabled);
if (!byId('success-container').textContent.includes('.pdf')) {
  problems.push('report: ' + byId('success-container').textContent + byId('error-container').textContent);
}

// The three-column entry calculates as before and takes the tabs away.
await ui.set('data-entry-mode', 'simple');
await ui.set('method', 'Probit');
await ui.click('calculate-btn');
await ui.waitFor(() => byId('result-tabs').hidden && !byId('calculate-btn').disabled);
check('single result shown again', byId('results-container').querySelector('.results-grid').hidden, false);

if (problems.length) fail(problems.join('\n'));
return 'ok';
