// The "Ispiši PDF" button: refused before a calculation and for an empty substance; otherwise it
// sends the 32 report values with the canvas as a 600 × 400 PNG on white, the native side writes
// the report and the page shows its path. The companion check script reads the PDF.
const { replaceNativeBridge } = await ui.module('page/native.js');
const { REPORT_NO_ESTIMATE } = await ui.module('page/report.js');
const text = (id) => document.getElementById(id).textContent;
const fail = (message) => { throw new Error(message); };
const reportKeys = ['testSubstance', 'organism', 'testDate', 'testDuration', 'method', 'concentrationUnit',
  'effectUnit', 'lc50', 'ec10', 'ec90', 'loec', 'noec', 'matc', 'slope', 'intercept', 'rSquared', 'lowerCi',
  'upperCi', 'concentrations', 'totalOrganisms', 'deadOrganisms', 'pod', 'pnecAquatic', 'pnecTerrestrial',
  'pnecSediment', 'bmc10', 'bmcl10', 'bmcu10', 'bmc20', 'bmcl20', 'bmcu20', 'chartPng',
  'ec10Lower', 'ec10Upper', 'ec90Lower', 'ec90Upper', 'chiSquare', 'chiSquareDf', 'chiSquareP', 'heterogeneity',
  'controlTotal', 'controlDead', 'controlMortality', 'controlLimit', 'controlValid', 'noecTest',
  'noecTestPValues', 'trim', 'g'];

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

function decodedPng(base64) {
  const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
  const view = new DataView(bytes.buffer);
  const signature = Array.from(bytes.slice(0, 8)).join();
  if (signature !== '137,80,78,71,13,10,26,10') fail('chartPng is not a PNG');
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

async function cornerPixel(base64) {
  const image = new Image();
  image.src = 'data:image/png;base64,' + base64;
  await image.decode();
  const scratch = document.createElement('canvas');
  scratch.width = image.width;
  scratch.height = image.height;
  const context = scratch.getContext('2d');
  context.drawImage(image, 0, 0);
  return Array.from(context.getImageData(2, 2, 1, 1).data).join();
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

await ui.set('test-substance', 'KCl');
outcome = await press('print-btn');
if (!sent) fail('generate_pdf not called: ' + JSON.stringify(outcome));
if (Object.keys(sent).join() !== reportKeys.join()) fail('argument keys ' + Object.keys(sent).join());
if (sent.lowerCi !== null || sent.upperCi !== null) fail('probit report sends confidence limits');
for (const key of ['lc50', 'ec10', 'ec90', 'slope', 'intercept', 'rSquared']) {
  if (typeof sent[key] !== 'number') fail(key + ' is ' + sent[key]);
}
const png = decodedPng(sent.chartPng);
if (png.width !== 600 || png.height !== 400) fail('chart image ' + png.width + ' × ' + png.height);
if (await cornerPixel(sent.chartPng) !== '255,255,255,255') fail('chart image is not on white');
const prefix = 'PDF izvještaj uspješno generiran: ';
if (!outcome.success.startsWith(prefix)) fail(JSON.stringify(outcome));
const path = outcome.success.slice(prefix.length);
if (document.getElementById('print-btn').innerHTML !== 'Ispiši PDF') fail('print button label');

// A Spearman–Kärber report carries the confidence limits and no regression values.
await ui.set('method', 'Spearman–Kärber');
await ui.set('concentrations', '1\n2\n4\n8\n16');
await ui.set('total-organisms', '10\n10\n10\n10\n10');
await ui.set('dead-organisms', '0\n2\n5\n8\n10');
outcome = await press('calculate-btn');
if (outcome.error) fail('calculation: ' + outcome.error);
sent = null;
outcome = await press('print-btn');
if (!sent || sent.slope !== null || sent.intercept !== null || sent.rSquared !== null) fail('Spearman–Kärber regression values');
if (typeof sent.lowerCi !== 'number' || typeof sent.upperCi !== 'number') fail('Spearman–Kärber limits missing');
if (sent.ec10 !== null || sent.ec90 !== null) fail('Spearman–Kärber sends EC10/EC90 it does not estimate');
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
