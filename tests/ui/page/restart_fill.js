// First start in an empty HOME: the form shows the worked example; then a user fills every field,
// including the custom companions, the control limit and data with blank and unreadable lines, and
// calculates, which saves the form first (and then refuses the unreadable line).
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const shown = (id) => byId(id).offsetParent !== null;

const defaults = {
  'test-substance': '', 'unit': 'mg/L', 'custom-unit': '', 'method': 'Probit (najveća vjerodostojnost)',
  'test-duration-select': '24 h', 'test-duration-custom': '', 'organism': '', 'organism-custom': '',
  'effect-unit': '/1', 'custom-effect-unit': '',
  'concentrations': '0.1\n0.5\n1.0\n5.0\n10.0', 'total-organisms': '20\n20\n20\n20\n20', 'dead-organisms': '0\n2\n5\n15\n20',
  'control-limit': '0.1', 'study-id': '', 'laboratory': '', 'analyst': '',
};
for (const [id, value] of Object.entries(defaults)) {
  if (byId(id).value !== value) fail('first start: ' + id + ' is ' + JSON.stringify(byId(id).value));
}
if (!/^\d{4}-\d{2}-\d{2}$/.test(byId('test-date').value)) fail('first start: no date filled in');
for (const id of ['custom-unit', 'test-duration-custom', 'organism-custom', 'custom-effect-unit']) {
  if (shown(id)) fail('first start: ' + id + ' shown');
}

await ui.set('test-substance', 'Bakrov(II) sulfat');
await ui.set('unit', 'custom');
byId('custom-unit').value = 'mol/L';
await ui.set('method', 'Weibull');
byId('test-date').value = '2024-03-05';
await ui.set('test-duration-select', 'custom');
byId('test-duration-custom').value = '36 h';
await ui.set('organism', 'custom');
byId('organism-custom').value = 'Gammarus pulex';
await ui.set('effect-unit', 'custom');
byId('custom-effect-unit').value = '/cm2';
await ui.set('concentrations', '0.2\n\n 0.4 \nnije broj\n0.8\n1.6\n');
await ui.set('total-organisms', '10\n10\n10\n10');
await ui.set('dead-organisms', '1\n3\n6\n9');
await ui.set('control-limit', '0.2');
await ui.set('study-id', 'GLP-2024-003');
await ui.set('laboratory', 'Laboratorij za ekotoksikologiju, Zagreb');
await ui.set('analyst', 'Ivana Đurić');

// The unreadable line stops the calculation, but the form is saved as typed.
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('redak 4') && !byId('calculate-btn').disabled);

// The stored record: the twenty fields in the form's order, all as strings, then the grid.
const stored = await window.vexamor.invoke('load_settings', {});
const order = ['test-substance', 'unit', 'custom-unit', 'method', 'test-date', 'test-duration-select',
  'test-duration-custom', 'organism', 'organism-custom', 'effect-unit', 'custom-effect-unit',
  'concentrations', 'total-organisms', 'dead-organisms', 'control-limit', 'study-id', 'laboratory', 'analyst',
  'data-entry-mode', 'endpoint', 'observations-grid'];
if (JSON.stringify(Object.keys(stored)) !== JSON.stringify(order)) fail('stored keys ' + JSON.stringify(Object.keys(stored)));
if (stored['custom-unit'] !== 'mol/L' || stored['test-date'] !== '2024-03-05') fail('stored ' + JSON.stringify(stored));
return 'filled';
