// Second start in the same HOME: every field comes back as it was left, the companions of the
// custom choices are shown with their texts, and the data keep their blank and unreadable lines.
const { getSelectedOrganism, getSelectedUnit, getTestDuration } = await ui.module('page/form.js');
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const shown = (id) => byId(id).offsetParent !== null;

const expected = {
  'test-substance': 'Bakrov(II) sulfat', 'unit': 'custom', 'custom-unit': 'mol/L', 'method': 'Weibull',
  'test-date': '2024-03-05', 'test-duration-select': 'custom', 'test-duration-custom': '36 h',
  'organism': 'custom', 'organism-custom': 'Gammarus pulex', 'effect-unit': 'custom', 'custom-effect-unit': '/cm2',
  'concentrations': '0.2\n\n 0.4 \nnije broj\n0.8\n1.6\n', 'total-organisms': '10\n10\n10\n10', 'dead-organisms': '1\n3\n6\n9',
  'control-limit': '0.2', 'study-id': 'GLP-2024-003', 'laboratory': 'Laboratorij za ekotoksikologiju, Zagreb',
  'analyst': 'Ivana Đurić',
};
const wrong = Object.entries(expected).filter(([id, value]) => byId(id).value !== value)
  .map(([id]) => id + '=' + JSON.stringify(byId(id).value));
if (wrong.length) fail('not restored: ' + wrong.join(', '));
for (const id of ['custom-unit', 'test-duration-custom', 'organism-custom', 'custom-effect-unit']) {
  if (!shown(id)) fail(id + ' hidden after the restore');
}
if (document.activeElement === byId('organism-custom')) fail('the organism text took the focus');
if (getSelectedUnit() !== 'mol/L' || getTestDuration() !== '36 h' || getSelectedOrganism() !== 'Gammarus pulex') {
  fail('reading rules after the restore');
}
if (byId('results-container').offsetParent !== null) fail('results shown before a calculation');
return 'restored';
