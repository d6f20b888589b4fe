// The "Ispiši PDF" button: refused before a calculation and for an empty substance; otherwise it
// sends the form with the study's identification, the analysis request and the record on the
// screen, the native side writes the report and the page shows its path. The companion check
// script reads the PDF and verifies it.
const { replaceNativeBridge, lastAnalysisAnswer } = await ui.module('page/native.js');
const REPORT_NO_ESTIMATE = (await window.vexamor.invoke('texts', {})).texts['report.no_estimate'];
const text = (id) => document.getElementById(id).textContent;
const fail = (message) => { throw new Error(message); };
const formKeys = ['testSubstance', 'organism', 'testDate', 'testDuration', 'method', 'concentrationUnit',
  'effectUnit', 'studyId', 'laboratory', 'analyst'];

// Every command still goes to the real bridge; the report's arguments are kept for inspection.
const realBridge = window.vexamor;
let sent = null;
replaceNativeBridge({
  invoke(command, args) {
    if (command === 'generate_pdf') sent = JSON.parse(JSON.stringify(args));
    return realBridge.invoke(command, args);
  },
});

async function press(buttonId) {
  document.getElementById('error-container').innerHTML = '';
  document.getElementById('success-container').innerHTML = '';
  if (buttonId === 'calculate-btn') document.getElementById('results-content').innerHTML = '';
  await ui.click(buttonId);
  await ui.waitFor(() => !document.getElementById(buttonId).disabled
    && (text('error-container') !== '' || text('success-container') !== ''
      || (buttonId === 'calculate-btn' && text('results-content') !== '')));
  return { error: text('error-container'), success: text('success-container') };
}

await ui.set('method', 'Probit');
await ui.set('test-substance', 'KCl');
let outcome = await press('print-btn');
if (outcome.error !== 'Greška: Najprije izračunajte LC50/EC50, a zatim generirajte PDF izvještaj') fail(JSON.stringify(outcome));
if (sent) fail('generate_pdf was called before any calculation');

outcome = await press('calculate-btn');
if (outcome.error) fail('calculation: ' + outcome.error);
await ui.set('test-substance', '   ');
outcome = await press('print-btn');
if (outcome.error !== 'Greška: Molimo unesite naziv testirane tvari prije generiranja PDF-a') fail(JSON.stringify(outcome));

await ui.set('test-substance', 'CuSO₄·5H₂O');
await ui.set('unit', 'µg/L');
await ui.set('study-id', 'GLP-2025-017');
await ui.set('laboratory', 'Laboratorij Đakovo');
await ui.set('analyst', 'Ana Šimić');
outcome = await press('print-btn');
if (!sent) fail('generate_pdf not called: ' + JSON.stringify(outcome));
if (Object.keys(sent).join() !== 'form,command,args,result') fail('argument keys ' + Object.keys(sent).join());
if (Object.keys(sent.form).join() !== formKeys.join()) fail('form keys ' + Object.keys(sent.form).join());
if (sent.form.concentrationUnit !== 'µg/L') fail('unit as shown: ' + sent.form.concentrationUnit);
if (sent.form.studyId !== 'GLP-2025-017' || sent.form.analyst !== 'Ana Šimić') fail('identification ' + JSON.stringify(sent.form));
if (sent.command !== 'calculate_lc50') fail('command ' + sent.command);
if (JSON.stringify(sent.result) !== JSON.stringify(lastAnalysisAnswer().answer)) fail('the report is not of the shown result');
const prefix = 'PDF izvještaj uspješno generiran: ';
if (!outcome.success.startsWith(prefix)) fail(JSON.stringify(outcome));
const path = outcome.success.slice(prefix.length);
if (document.getElementById('print-btn').innerHTML !== 'Ispiši PDF') fail('print button label');

// A Spearman–Kärber report carries its own record.
await ui.set('method', 'Spearman–Kärber');
await ui.set('concentrations', '1\n2\n4\n8\n16');
await ui.set('total-organisms', '10\n10\n10\n10\n10');
await ui.set('dead-organisms', '0\n2\n5\n8\n10');
outcome = await press('calculate-btn');
if (outcome.error) fail('calculation: ' + outcome.error);
sent = null;
outcome = await press('print-btn');
if (!sent || sent.command !== 'calculate_spearman_karber') fail('Spearman–Kärber command ' + (sent && sent.command));
if (typeof sent.result.lower !== 'number' || typeof sent.result.upper !== 'number') fail('Spearman–Kärber limits missing');
if (!outcome.success.startsWith(prefix)) fail(JSON.stringify(outcome));

// Every group at one concentration: the fit gives no LC50, the report cannot be made, and the
// user is told so after the report's prefix; no file is written.
await ui.set('method', 'Probit');
await ui.set('concentrations', '2\n2\n2');
await ui.set('total-organisms', '10\n10\n10');
await ui.set('dead-organisms', '1\n5\n9');
sent = null;
outcome = await press('print-btn');
if (sent) fail('generate_pdf called for a result without LC50');
if (outcome.error !== 'Greška: Greška pri generiranju PDF-a: ' + REPORT_NO_ESTIMATE || outcome.success) fail(JSON.stringify(outcome));
if (document.getElementById('print-btn').disabled) fail('print button left disabled');
return path;
