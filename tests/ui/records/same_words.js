// One result, one meaning: for a least-squares method, a maximum-likelihood method with a control
// and trimmed Spearman–Kärber, the screen shows the words the native presentation gives, and the
// log entry is made from the same record. Answers what the screen showed and what was sent, for
// the check script to compare with the log and with vexamor-cli. The control of the
// maximum-likelihood test died beyond its limit, so that test is marked not valid and warned of.
const { replaceNativeBridge } = await ui.module('page/native.js');
const text = (id) => document.getElementById(id).textContent;
const fail = (message) => { throw new Error(message); };

const realBridge = window.vexamor;
let sent = {};
replaceNativeBridge({
  invoke(command, args) {
    sent[command] = args;
    return realBridge.invoke(command, args);
  },
});

async function press(buttonId) {
  document.getElementById('error-container').innerHTML = '';
  document.getElementById('success-container').innerHTML = '';
  await ui.click(buttonId);
  await ui.waitFor(() => !document.getElementById(buttonId).disabled
    && (text('error-container') !== '' || text('success-container') !== ''
      || (buttonId === 'calculate-btn' && document.querySelector('#results-content .result-item'))));
  if (text('error-container') !== '') fail(buttonId + ': ' + text('error-container'));
}

const valueOf = (key) => {
  const item = document.querySelector('#results-content .result-item[data-key="' + key + '"]');
  return item ? item.querySelector('.result-value').textContent : null;
};

const cases = [
  { method: 'Probit', command: 'calculate_lc50', concentrations: '0.1\n0.5\n1\n5\n10', totals: '20\n20\n20\n20\n20',
    dead: '0\n2\n5\n15\n20' },
  { method: 'Probit (najveća vjerodostojnost)', command: 'calculate_probit_ml', concentrations: '0\n0.1\n0.5\n1\n5\n10',
    totals: '20\n20\n20\n20\n20\n20', dead: '3\n0\n2\n5\n15\n20' },
  { method: 'Obrezani Spearman–Kärber', command: 'calculate_trimmed_spearman_karber', concentrations: '1\n2\n4\n8\n16',
    totals: '20\n20\n20\n20\n20', dead: '1\n3\n9\n16\n19' },
];
const shown = [];
await ui.set('test-substance', 'KCl');
for (const c of cases) {
  await ui.set('method', c.method);
  await ui.set('concentrations', c.concentrations);
  await ui.set('total-organisms', c.totals);
  await ui.set('dead-organisms', c.dead);
  document.getElementById('results-content').innerHTML = '';
  sent = {};
  await press('calculate-btn');
  const analysisArgs = sent[c.command];
  if (!analysisArgs) fail(c.method + ': ' + c.command + ' was not called');
  const screen = {
    method: valueOf('method'),
    test: valueOf('noec_loec_test'),
    trim: valueOf('trim'),
    interpretations: Array.from(document.querySelectorAll('#chart-extras-wrapper .interpretation-line'))
      .map((p) => p.textContent.replace(/^• /, '')),
    invalid: (document.querySelector('#results-content .validity-banner') || { textContent: null }).textContent,
    warnings: Array.from(document.querySelectorAll('#results-content .result-warning-line'))
      .map((p) => p.textContent.replace(/^⚠ /, '')),
  };
  sent = {};
  await press('save-btn');
  const logged = sent.save_log_csv;
  if (!logged || sent[c.command]) fail(c.method + ': the log did not record the shown result');
  shown.push({ screen, form: logged.form, analysis: { command: c.command, args: analysisArgs } });
}
replaceNativeBridge(undefined);
return shown;
