// A stored record with missing keys, a stale companion text, an unknown method, an empty date and
// the old misspelt organism: the rest keep their defaults, the stale text is dropped, the unknown
// method calculates by probit, today's date is filled in and the organism reads as spelt today.
const { getSelectedOrganism } = await ui.module('page/form.js');
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);

if (byId('unit').value !== 'mg/L' || byId('custom-unit').value !== '' || byId('custom-unit').offsetParent !== null) {
  fail('stale custom unit kept: ' + JSON.stringify(byId('custom-unit').value));
}
if (byId('effect-unit').value !== '/A') fail('effect unit not restored');
if (byId('method').value !== '' || byId('method').selectedIndex !== -1) fail('unknown method selected something');
if (byId('concentrations').value !== '0.1\n0.5\n1.0\n5.0\n10.0') fail('missing key did not keep the default');
if (byId('test-duration-select').value !== '24 h') fail('missing duration not at its default');
if (!/^\d{4}-\d{2}-\d{2}$/.test(byId('test-date').value)) fail('empty stored date not filled');
if (byId('control-limit').value !== '0.1') fail('a form stored without the control limit changed it');
if (getSelectedOrganism() !== 'Enchytraeus crypticus') fail('old organism spelling reads ' + getSelectedOrganism());

await ui.click('calculate-btn');
await ui.waitFor(() => byId('results-container').offsetParent !== null && !byId('calculate-btn').disabled);
if (byId('chart-title').textContent !== 'Probit regresijska analiza') fail('unknown method gave ' + byId('chart-title').textContent);
return 'ok';
