// How the form is read: the three data columns (blank lines, CR LF, decimal comma, hexadecimal
// counts), the lists with their free-text companions, the refusal of fewer than two
// concentrations before any command, a native rejection shown after "Greška: ", and the messages'
// clearing timers.
const { collectData } = await ui.module('page/data.js');
const { getSelectedEffectUnit, getSelectedOrganism, getSelectedUnit, getTestDuration } = await ui.module('page/form.js');
const { displaySuccess } = await ui.module('page/messages.js');
const { replaceNativeBridge } = await ui.module('page/native.js');
const fail = (message) => { throw new Error(message); };
const problems = [];
const check = (what, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) problems.push(what + ': got ' + a + ', expected ' + e);
};
const byId = (id) => document.getElementById(id);

check('worked example', collectData(), {
  concentrations: [0.1, 0.5, 1, 5, 10], total_organisms: [20, 20, 20, 20, 20], dead_organisms: [0, 2, 5, 15, 20],
});

for (const [what, concentrations, totals, dead, expected] of [
  ['blank lines, spaces, tabs and CR LF', '\r\n 0.1 \r\n\r\n\t0.5\t\r\n1e1\r\n', '20\r\n\r\n 20\n20 ', '\n0\n \n5\r\n9',
    { concentrations: [0.1, 0.5, 10], total_organisms: [20, 20, 20], dead_organisms: [0, 5, 9] }],
  ['decimal comma reads up to the comma; 0,5 reads 0 and is dropped', '1,5\n0,5\n2,5 mg', '20,9\n10', '0,7\n3',
    { concentrations: [1, 2], total_organisms: [20, 10], dead_organisms: [0, 3] }],
  ['zero, negative and text concentrations are dropped', '0\n-1\nabc\n.5\n+2.5e-1x\nInfinity', '1\n2\n3', '0\n0\n0',
    { concentrations: [0.5, 0.25, Infinity], total_organisms: [1, 2, 3], dead_organisms: [0, 0, 0] }],
  ['hexadecimal counts, cut decimals and exponents', '1\n2\n3\n4', '0x14\n0X0a\n20.7\n1e3', '0x0\n-0\nx1\n0xg',
    { concentrations: [1, 2, 3, 4], total_organisms: [20, 10, 20, 1], dead_organisms: [0, 0, 0] }],
  ['zero and negative counts', '1\n2', '0\n-4\n7', '-1\n0\n3',
    { concentrations: [1, 2], total_organisms: [7], dead_organisms: [0, 3] }],
]) {
  byId('concentrations').value = concentrations;
  byId('total-organisms').value = totals;
  byId('dead-organisms').value = dead;
  check(what, collectData(), expected);
}

// The lists and their companions, changed as a user changes them.
const shown = (id) => byId(id).offsetParent !== null;
await ui.set('unit', 'custom');
check('custom unit field shown and focused', [shown('custom-unit'), document.activeElement === byId('custom-unit')], [true, true]);
check('empty custom unit reads "custom"', getSelectedUnit(), 'custom');
byId('custom-unit').value = 'mol/L';
check('typed custom unit', getSelectedUnit(), 'mol/L');
await ui.set('unit', 'g/L');
check('another unit hides and clears the companion', [shown('custom-unit'), byId('custom-unit').value, getSelectedUnit()], [false, '', 'g/L']);
await ui.set('unit', 'ug/L');
check('micro unit reads with a plain u', getSelectedUnit(), 'ug/L');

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
byId('concentrations').value = '5\n0\nabc';
byId('total-organisms').value = '20\n20\n20';
byId('dead-organisms').value = '1\n2\n3';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent !== '');
check('too few concentrations', byId('error-container').textContent, 'Greška: Potrebno je najmanje 2 valjana reda podataka');
check('only the form was saved', calls, ['save_settings']);
check('button untouched', [byId('calculate-btn').disabled, byId('calculate-btn').innerHTML], [false, 'LC<sub>50</sub>/EC<sub>50</sub>']);
const shownAt = Date.now();

// Unequal columns reach the command, whose message is shown unchanged.
await ui.sleep(1000);
byId('concentrations').value = '1\n2\n3';
byId('dead-organisms').value = '1\nx\n3';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('duljinu') && !byId('calculate-btn').disabled);
check('native rejection', byId('error-container').textContent, 'Greška: Svi nizovi moraju imati istu duljinu.');
check('button enabled again after a failure', byId('calculate-btn').innerHTML, 'LC<sub>50</sub>/EC<sub>50</sub>');
check('the form keeps its content', byId('dead-organisms').value, '1\nx\n3');
check('results area stays hidden after failures', byId('results-container').offsetParent, null);

// Without the native bridge the action says so instead of failing on a missing object.
replaceNativeBridge(null);
byId('dead-organisms').value = '1\n2\n3';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('Nativno sučelje') && !byId('calculate-btn').disabled);
check('bridge error', byId('error-container').textContent,
  'Greška: Nativno sučelje aplikacije nije dostupno. Pokrenite Vexamor kao desktop aplikaciju (iz izbornika aplikacija ili naredbom vexamor).');
replaceNativeBridge(undefined);

// Each message has its own timer: the first error's timer (5 s) empties the block even though a
// second error was shown a second later.
await ui.waitFor(() => byId('error-container').textContent === '');
const clearedAfter = Date.now() - shownAt;
if (clearedAfter < 4500) problems.push('error cleared after only ' + clearedAfter + ' ms');
displaySuccess('<b>Spremljeno</b>');
check('success shown as text', [byId('success-container').textContent, byId('success-container').querySelector('b')],
  ['<b>Spremljeno</b>', null]);
check('success box class', byId('success-container').firstElementChild.className, 'success');
const successAt = Date.now();
await ui.waitFor(() => byId('success-container').textContent === '');
if (Date.now() - successAt < 2500) problems.push('success cleared too early');

if (problems.length) fail(problems.length + ' problems:\n' + problems.join('\n'));
return 'ok';
