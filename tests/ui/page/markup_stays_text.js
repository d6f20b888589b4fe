// Markup in user text stays text: a tampered settings file and a typed custom unit carry
// <img onerror=...>; the page shows the characters and no handler ever runs.
const { displayError } = await ui.module('page/messages.js');
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
// A missing image of our own, asked for after the markup under test: once its error has fired, an
// image that markup had made (asked for earlier, from the same place) has fired its handler too.
const imagesSettled = () => new Promise((resolve) => {
  const probe = new Image();
  probe.onerror = resolve;
  probe.onload = resolve;
  probe.src = 'no-such-image-' + Date.now() + '.png';
});
const restoredUnit = '<img src=x onerror="window.pageHijacked = \'unit\'">';

if (byId('custom-unit').value !== restoredUnit) fail('tampered unit not restored as text: ' + byId('custom-unit').value);
if (byId('test-date').value !== '2024-01-02') fail('stored date not kept');

async function calculateAndCheck(unit) {
  byId('results-content').innerHTML = '';
  await ui.click('calculate-btn');
  await ui.waitFor(() => byId('results-content').textContent !== '' && !byId('calculate-btn').disabled);
  await imagesSettled();
  const results = byId('results-container');
  // The chart's own picture is the one image the results hold; the unit is drawn inside it.
  const injected = results.querySelectorAll('img:not(#chart > img), b, script');
  if (injected.length) fail('markup from user text became elements: ' + injected[0].outerHTML);
  if (!byId('results-content').textContent.includes(' ' + unit)) fail('unit not shown as typed');
  const header = results.querySelector('.table-section th').textContent;
  if (header !== 'Koncentracija (' + unit + ')') fail('table header ' + header);
  if (!byId('chart-extras-wrapper').textContent.includes(unit)) fail('interpretation lost the unit');
}

await calculateAndCheck(restoredUnit);
const typedUnit = '<img src=y onerror="window.pageHijacked = \'typed\'"><script>window.pageHijacked = 1</script>';
byId('custom-unit').value = typedUnit;
await calculateAndCheck(typedUnit);

// A message is shown as text too, whatever it holds.
displayError('<img src=z onerror="window.pageHijacked = \'message\'">');
await imagesSettled();
if (byId('error-container').querySelector('img')) fail('message markup became an element');
if (byId('error-container').textContent !== 'Greška: <img src=z onerror="window.pageHijacked = \'message\'">') {
  fail('message text ' + byId('error-container').textContent);
}
if (window.pageHijacked !== undefined) fail('a handler from user text ran: ' + window.pageHijacked);
window.scrollTo(0, 0);
await ui.waitFor(() => window.scrollY === 0);
await ui.snapshot('main', 'page-markup-as-text.png');
return 'inert';
