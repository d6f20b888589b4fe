// A TG 202 test (six concentrations with the control, four vessels of five daphnids, 24 h and
// 48 h) opened as a CSV file (semicolons, decimal commas), calculated by maximum-likelihood probit: one tab per time, the time–response view.
// Prints what the tabs show and the observations sent, for the check script to compare with
// vexamor-cli.
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);

const csv = 'koncentracija;posuda;izlo\u017Eeno;24 h;48 h\r\n' + [
  '0;A;5;0;0', '0;B;5;0;1', '0;C;5;0;0', '0;D;5;0;0',
  '0,32;A;5;0;0', '0,32;B;5;0;1', '0,32;C;5;1;1', '0,32;D;5;0;0',
  '0,56;A;5;1;1', '0,56;B;5;0;1', '0,56;C;5;1;2', '0,56;D;5;0;1',
  '1;A;5;1;2', '1;B;5;2;3', '1;C;5;1;2', '1;D;5;2;3',
  '1,8;A;5;3;4', '1,8;B;5;2;4', '1,8;C;5;4;5', '1,8;D;5;3;4',
  '3,2;A;5;4;5', '3,2;B;5;5;5', '3,2;C;5;5;5', '3,2;D;5;4;5',
].join('\r\n') + '\r\n';

await ui.set('data-entry-mode', 'vessels');
await ui.set('endpoint', 'immobilisation');
await ui.set('method', 'Probit (najveća vjerodostojnost)');
// The toolkit's file dialog cannot be driven here: the file "chosen" in it is read by the native
// table reader (the file itself, its code page and the dialog's cancel are tested natively and in
// file_dialog.js).
const { replaceNativeBridge } = await ui.module('page/native.js');
replaceNativeBridge({
  invoke(command, args) {
    if (command !== 'open_observations_csv') return window.vexamor.invoke(command, args);
    return window.vexamor.invoke('read_observations_csv', { text: csv }).then((table) => ({ file: 'tg202.csv', ...table }));
  },
});
try {
  await ui.click('open-csv-btn');
  await ui.waitFor(() => byId('success-container').textContent !== '' || byId('error-container').textContent !== '');
} finally {
  replaceNativeBridge(undefined);
}
if (byId('error-container').textContent !== '') fail(byId('error-container').textContent);
const success = byId('success-container').textContent;
if (success !== 'Učitano iz „tg202.csv”: 24 posuda, vremena opažanja 24 h, 48 h.') fail('import message ' + success);

const { readObservations } = await ui.module('page/observed_form.js');
const { observations, problem } = readObservations();
if (problem) fail(problem);

await ui.click('calculate-btn');
await ui.waitFor(() => !byId('result-tabs').hidden && !byId('calculate-btn').disabled);
const tabs = Array.from(document.querySelectorAll('#result-tabs .result-tab'));
const labels = tabs.map((tab) => tab.textContent);
if (JSON.stringify(labels) !== JSON.stringify(['24 h', '48 h', 'EC50 kroz vrijeme'])) fail('tabs ' + JSON.stringify(labels));

// Immobilised daphnids: the estimate is named EC50, not LC50/EC50.
const lc50Shown = () => {
  const item = Array.from(document.querySelectorAll('#results-content .result-item'))
    .find((it) => it.querySelector('.result-label').textContent === 'EC50:');
  return item ? item.querySelector('.result-value').textContent : null;
};
const shown = [];
for (let t = 0; t < 2; t++) {
  tabs[t].click();
  const replicates = document.querySelector('#results-content .replicates-section');
  const vessels = document.querySelector('#results-content .vessel-section');
  if (!replicates || !replicates.textContent.includes('Broj posuda:24')) fail('replicates block at ' + t);
  if (!vessels || vessels.querySelectorAll('tbody tr').length !== 24) fail('vessel table at ' + t);
  if (!vessels.querySelector('th:last-child').textContent.startsWith('Imobilizirano')) fail('vessel table head');
  shown.push({ lc50: lc50Shown(), tarone: replicates.textContent.match(/Taroneov test \(z\):(-?[0-9.,]+)/)[1] });
  // Each time's own dose–response chart, drawn natively.
  await ui.waitFor(() => { const img = byId('chart').querySelector('img'); return img && img.complete && img.naturalWidth > 0; });
  byId('result-tabs').scrollIntoView();
  await ui.snapshot('main', 'vessels-tab-' + t + '.png');
  document.querySelector('#results-content .replicates-section').scrollIntoView();
  await ui.snapshot('main', 'vessels-replicates-' + t + '.png');
}
tabs[2].click();
if (!byId('results-container').querySelector('.results-grid').hidden) fail('time-response tab shows the single result');
const rows = Array.from(byId('time-response-estimates').querySelectorAll('tbody tr'))
  .map((row) => Array.from(row.cells, (cell) => cell.textContent));
const proportions = Array.from(byId('time-response-proportions').querySelectorAll('tbody tr'))
  .map((row) => Array.from(row.cells, (cell) => cell.textContent));
// Croatian writes the decimal comma, English the point.
const written = (text) => (document.documentElement.lang === 'hr' ? ui.croatianNumbers(text) : text);
if (JSON.stringify(proportions[5]) !== JSON.stringify(['3.200', '18/20 (90.0 %)', '20/20 (100.0 %)'].map(written))) {
  fail('proportions ' + JSON.stringify(proportions));
}
await ui.waitFor(() => byId('time-response-charts').querySelectorAll('img').length === 2);
for (const picture of byId('time-response-charts').querySelectorAll('img')) {
  await ui.waitFor(() => picture.complete && picture.naturalWidth > 0);
}
byId('result-tabs').scrollIntoView();
await ui.snapshot('main', 'vessels-time-response.png');
return { observations, shown, timeResponse: rows };
