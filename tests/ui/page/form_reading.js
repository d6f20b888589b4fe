// How the form is read: the three data columns (blank lines, CR LF, decimal comma, the control
// rows at concentration 0, a Croatian message naming the column and line for anything that does
// not read as a number), the lists with their free-text companions, the refusal of fewer than two
// concentrations before any command, a native rejection shown after "Greška: ", and the messages'
// clearing timers.
const { collectData, readExperiment, analysisArguments } = await ui.module('page/data.js');
const { getSelectedEffectUnit, getSelectedOrganism, getSelectedUnit, getTestDuration } = await ui.module('page/form.js');
const { displaySuccess } = await ui.module('page/messages.js');
const { replaceNativeBridge } = await ui.module('page/native.js');
const fail = (message) => { throw new Error(message); };
const { check, problems } = ui.checks();
const byId = (id) => document.getElementById(id);

check('worked example', collectData(), {
  concentrations: [0.1, 0.5, 1, 5, 10], total_organisms: [20, 20, 20, 20, 20], dead_organisms: [0, 2, 5, 15, 20],
});
check('worked example arguments', analysisArguments(), {
  args: {
    data: { concentrations: [0.1, 0.5, 1, 5, 10], total_organisms: [20, 20, 20, 20, 20], dead_organisms: [0, 2, 5, 15, 20] },
    control_limit: 0.1,
  },
  problem: null,
});

const groups = (c, t, d) => ({ concentrations: c, total_organisms: t, dead_organisms: d });
for (const [what, concentrations, totals, dead, expected] of [
  ['blank lines, spaces, tabs and CR LF', '\r\n 0.1 \r\n\r\n\t0.5\t\r\n1e1\r\n', '20\r\n\r\n 20\n20 ', '\n0\n \n5\r\n9',
    { data: groups([0.1, 0.5, 10], [20, 20, 20], [0, 5, 9]), control: null, problem: null }],
  ['decimal comma and point read alike', '1,5\n0,25\n2.5\n,5\n3,', '20\n10\n10\n10\n10', '0\n3\n1\n2\n4',
    { data: groups([1.5, 0.25, 2.5, 0.5, 3], [20, 10, 10, 10, 10], [0, 3, 1, 2, 4]), control: null, problem: null }],
  ['zero written in other ways is still the control', '0,000\n0e5\n1', '10\n10\n10', '1\n0\n2',
    { data: groups([1], [10], [2]), control: { total: 20, dead: 1 }, problem: null }],
  ['rows at concentration 0 are the control, pooled', '0\n1\n0,0\n2', '20\n10\n10\n10', '1\n2\n2\n5',
    { data: groups([1, 2], [10, 10], [2, 5]), control: { total: 30, dead: 3 }, problem: null }],
  ['text in the concentrations', '1\n\nabc\n2', '1\n2', '0\n0',
    { data: null, control: null, problem: 'Stupac „Koncentracije”, redak 3: „abc” nije broj.' }],
  ['a unit after the number', '1\n2,5 mg', '1\n2', '0\n0',
    { data: null, control: null, problem: 'Stupac „Koncentracije”, redak 2: „2,5 mg” nije broj.' }],
  ['thousands and two commas', '1.000,5\n2', '1\n2', '0\n0',
    { data: null, control: null, problem: 'Stupac „Koncentracije”, redak 1: „1.000,5” nije broj.' }],
  ['negative concentration', '1\n-2', '1\n2', '0\n0',
    { data: null, control: null, problem: 'Stupac „Koncentracije”, redak 2: „-2” je negativna koncentracija.' }],
  ['hexadecimal count', '1\n2', '0x14\n10', '0\n0',
    { data: null, control: null, problem: 'Stupac „Izloženo”, redak 1: „0x14” nije broj.' }],
  // A count is digits only: a thousands separator or a written fraction never shrinks it.
  ...[['1.000', 'Izloženo'], ['1,000', 'Izloženo'], ['1e3', 'Izloženo'], ['20,0', 'Izloženo'],
    ['+5', 'Uginulo'], ['0.0', 'Uginulo']].map(([cell, column]) => [
    'count written as ' + cell, '1\n2', column === 'Izloženo' ? '20\n' + cell : '20\n10',
    column === 'Uginulo' ? '0\n' + cell : '0\n0',
    { data: null, control: null,
      problem: 'Stupac „' + column + '”, redak 2: „' + cell + '” treba upisati samo znamenkama, bez točke, zareza, predznaka i eksponenta.' }]),
  // A concentration that is not zero as written, but reads as zero, would silently join the control.
  ...[['1e-400', 'je premala vrijednost i pročitala bi se kao 0 (kontrola)'],
    ['0.' + '0'.repeat(400) + '1', 'je premala vrijednost i pročitala bi se kao 0 (kontrola)'],
    ['-1,5e-400', 'je premala vrijednost i pročitala bi se kao 0 (kontrola)'],
    ['-0', 'je negativna nula; kontrolna skupina upisuje se kao 0'],
    ['-0,0', 'je negativna nula; kontrolna skupina upisuje se kao 0'],
    ['1e400', 'je prevelik broj']].map(([cell, what]) => [
    'concentration ' + cell.slice(0, 12), '1\n\n' + cell, '10\n10', '0\n0',
    { data: null, control: null, problem: 'Stupac „Koncentracije”, redak 3: „' + cell + '” ' + what + '.' }]),
  ['fractional count', '1\n2', '20\n10', '0\n2,5',
    { data: null, control: null, problem: 'Stupac „Uginulo”, redak 2: „2,5” nije cijeli broj veći ili jednak 0.' }],
  ['empty group', '1\n2', '20\n0', '0\n0',
    { data: null, control: null, problem: 'Stupac „Izloženo”, redak 2: „0” - skupina mora imati barem jedan organizam.' }],
  ['unequal columns', '1\n2\n3', '20\n10', '0\n0\n1',
    { data: null, control: null, problem: 'Stupci nemaju jednak broj podataka: Koncentracije 3, Izloženo 2, Uginulo 3.' }],
  ['more dead than exposed', '1\n2', '20\n10', '0\n11',
    { data: null, control: null, problem: 'Redak 2: uginulih (11) je više nego izloženih (10).' }],
]) {
  byId('concentrations').value = concentrations;
  byId('total-organisms').value = totals;
  byId('dead-organisms').value = dead;
  check(what, readExperiment(), expected);
}
// A form that does not read cleanly gives the log and the report no groups.
check('collectData of a bad form', collectData(), groups([], [], []));

// The lists and their companions, changed as a user changes them.
const shown = (id) => byId(id).offsetParent !== null;
await ui.set('unit', 'custom');
check('custom unit field shown and focused', [shown('custom-unit'), document.activeElement === byId('custom-unit')], [true, true]);
check('empty custom unit reads "custom"', getSelectedUnit(), 'custom');
byId('custom-unit').value = 'mol/L';
check('typed custom unit', getSelectedUnit(), 'mol/L');
await ui.set('unit', 'g/L');
check('another unit hides and clears the companion', [shown('custom-unit'), byId('custom-unit').value, getSelectedUnit()], [false, '', 'g/L']);
await ui.set('unit', 'µg/L');
check('micro unit reads as shown', getSelectedUnit(), 'µg/L');

await ui.set('effect-unit', 'custom');
check('empty custom effect unit', getSelectedEffectUnit(), 'custom');
byId('custom-effect-unit').value = '/cm2';
check('typed effect unit', getSelectedEffectUnit(), '/cm2');

check('organism not chosen', getSelectedOrganism(), '');
await ui.set('organism', 'custom');
check('custom organism shown', shown('organism-custom'), true);
check('custom organism left empty', getSelectedOrganism(), '');
byId('organism-custom').value = 'Gammarus pulex';
check('typed organism', getSelectedOrganism(), 'Gammarus pulex');
await ui.set('organism', 'Enchytraeus crypticus');
check('listed organism, spelt correctly', [getSelectedOrganism(), shown('organism-custom'), byId('organism-custom').value],
  ['Enchytraeus crypticus', false, '']);

await ui.set('test-duration-select', 'custom');
byId('test-duration-custom').value = ' 36 h ';
check('typed duration kept as typed', getTestDuration(), ' 36 h ');
await ui.set('test-duration-select', '96 h');
check('listed duration', getTestDuration(), '96 h');

// Fewer than two concentrations: refused before any command is called.
const realBridge = window.vexamor;
const calls = [];
replaceNativeBridge({ invoke: (command, args) => { calls.push(command); return realBridge.invoke(command, args); } });
byId('concentrations').value = '5\n0';
byId('total-organisms').value = '20\n20';
byId('dead-organisms').value = '1\n2';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent !== '');
check('too few concentrations', byId('error-container').textContent, 'Greška: Potrebno je najmanje 2 valjana reda podataka');
check('only the form was saved', calls, ['save_settings']);
check('button untouched', [byId('calculate-btn').disabled, byId('calculate-btn').innerHTML], [false, 'LC<sub>50</sub>/EC<sub>50</sub>']);
const shownAt = Date.now();

// A bad line: its message, and no command runs.
await ui.sleep(1000);
calls.length = 0;
byId('concentrations').value = '1\n2\n3';
byId('total-organisms').value = '20\n20\n20';
byId('dead-organisms').value = '1\nx\n3';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('redak 2'));
check('bad line', byId('error-container').textContent, 'Greška: Stupac „Uginulo”, redak 2: „x” nije broj.');
check('nothing but the form saved for a bad line', calls, ['save_settings']);
check('button enabled after a bad line', [byId('calculate-btn').disabled, byId('calculate-btn').innerHTML],
  [false, 'LC<sub>50</sub>/EC<sub>50</sub>']);
check('the form keeps its content', byId('dead-organisms').value, '1\nx\n3');

// A native rejection is shown unchanged: here a control with more than half dead.
byId('concentrations').value = '0\n1\n2';
byId('total-organisms').value = '10\n10\n10';
byId('dead-organisms').value = '6\n1\n3';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('Greška: ') &&
  !byId('error-container').textContent.includes('redak 2') && !byId('calculate-btn').disabled);
if (!calls.includes('calculate_probit_ml')) problems.push('the rejected data reached no command: ' + JSON.stringify(calls));
check('results area stays hidden after failures', byId('results-container').offsetParent, null);

// Without the native bridge the action says so instead of failing on a missing object.
replaceNativeBridge(null);
byId('dead-organisms').value = '1\n2\n3';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('Nativno sučelje') && !byId('calculate-btn').disabled);
check('bridge error', byId('error-container').textContent,
  'Greška: Nativno sučelje aplikacije nije dostupno. Pokrenite Vexamor kao desktop aplikaciju (iz izbornika aplikacija ili naredbom vexamor).');
replaceNativeBridge(undefined);

// A message stays until the next action or until it is closed: still there well after the
// five seconds it once lasted.
const bridgeMessage = byId('error-container').textContent;
await ui.sleep(Math.max(0, 6000 - (Date.now() - shownAt)));
check('the message stays', byId('error-container').textContent, bridgeMessage);
byId('error-container').querySelector('.message-close').click();
check('closed by its button', byId('error-container').textContent, '');
displaySuccess('<b>Spremljeno</b>');
check('success shown as text', [byId('success-container').textContent, byId('success-container').querySelector('b')],
  ['<b>Spremljeno</b>', null]);
check('success box class', byId('success-container').firstElementChild.className, 'success');
await ui.sleep(3500);
check('success stays', byId('success-container').textContent, '<b>Spremljeno</b>');
// the next action clears it
byId('dead-organisms').value = '1\nx\n3';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('redak 2'));
check('the next action cleared the success', byId('success-container').textContent, '');

if (problems.length) fail(problems.length + ' problems:\n' + problems.join('\n'));
return 'ok';
