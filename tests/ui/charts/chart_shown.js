// After a calculation the chart block shows the native drawing of that result, drawn with the
// counts the page sent (chart_svg with form, command, result and data); a second calculation
// replaces it, and a picture of the page is kept for a person to look at. An observations answer
// gives the two time–response charts.
const { collectData } = await ui.module('page/data.js');
const { methodFor } = await ui.module('page/methods.js');
const byId = (id) => document.getElementById(id);
const fail = (message) => { throw new Error(message); };

async function calculate(method) {
  await ui.set('method', method);
  byId('results-content').innerHTML = '';
  byId('error-container').innerHTML = '';
  await ui.click('calculate-btn');
  await ui.waitFor(() => !byId('calculate-btn').disabled
    && (byId('results-content').textContent !== '' || byId('error-container').textContent !== ''));
  if (byId('error-container').textContent !== '') fail(method + ': ' + byId('error-container').textContent);
  return ui.waitFor(() => {
    const picture = document.querySelector('#chart img');
    return picture && picture.complete && picture.naturalWidth > 0 ? picture : null;
  });
}

await ui.set('unit', 'custom');
await ui.set('custom-unit', 'µg/L');
await ui.set('concentrations', '1\n2\n4\n8\n16');
await ui.set('total-organisms', '10\n10\n10\n10\n10');
await ui.set('dead-organisms', '0\n2\n5\n8\n10');
const seen = {};
for (const method of ['Probit (najveća vjerodostojnost)', 'Spearman–Kärber', 'Logit']) {
  const picture = await calculate(method);
  const command = methodFor(method).command;
  const result = await window.vexamor.invoke(command, { data: collectData() });
  const shown = decodeURIComponent(picture.src.slice('data:image/svg+xml;charset=utf-8,'.length));
  const size = shown.match(/viewBox="0 0 (\d+) (\d+)"/);
  if (!size) fail(method + ': no size in ' + shown.slice(0, 300));
  const expected = await window.vexamor.invoke('chart_svg', {
    form: { concentrationUnit: 'µg/L' }, command, result, data: collectData(), width: +size[1], height: +size[2],
  });
  if (!shown.startsWith('<?xml') || !shown.includes('<svg')) fail(method + ': not an SVG');
  // The least-squares bootstrap is seeded by the request, so the page's answer is this one.
  if (shown !== expected.svg) fail(method + ': the page shows another drawing than chart_svg answers');
  if (document.querySelectorAll('#chart img').length !== 1) fail(method + ': more than one chart');
  // Shown at least at the size it was drawn at, so its texts never shrink below the printed size.
  if (picture.getBoundingClientRect().width < +size[1]) fail(method + ': drawn ' + size[1] + ' px, shown ' + picture.getBoundingClientRect().width);
  seen[method] = true;
}
// A test observed at 24 and 48 h: the two time–response charts, drawn with each time's counts.
const { nativeBridge } = await ui.module('page/native.js');
const { timeResponsePictures } = await ui.module('page/chart.js');
const affected = [[0, 1], [1, 3], [3, 6], [6, 9], [8, 10]];
const observations = {
  times: [24, 48], endpoint: 'mortality',
  groups: [1, 2, 4, 8, 16].map((c, i) => ({ concentration: c, vessel: 'A', exposed: 10, affected: affected[i] })),
};
const answer = await nativeBridge().invoke('calculate_probit_ml', { observations });
const pictures = await timeResponsePictures('calculate_probit_ml', answer);
if (pictures.length !== 2) fail('time–response pictures: ' + pictures.length);
await Promise.all(pictures.map((picture) => picture.decode()));
if (!pictures.every((picture) => picture.naturalWidth > 0)) fail('a time–response picture did not load');

byId('results-container').scrollIntoView();
await ui.sleep(200);
await ui.snapshot('main', 'chart-shown.png');
return Object.keys(seen).length;
