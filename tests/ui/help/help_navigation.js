// Contents of the manual: the chapter spanning the line 100 px below the top is marked (bold,
// blue, class `active`) and only it; a contents link scrolls its target to the top without
// changing the address; at 768 px and below the contents hide behind the "☰ Sadržaj" button.
await ui.menu('help');
await ui.waitFor(async () => (await ui.windows()).some((w) => w.label === 'helpwin'));
await ui.waitFor(() => ui.eval('helpwin', "return document.readyState === 'complete' && document.querySelector('.katex') !== null;"));

// The marked contents links after scrolling chapter `n` so that its top sits `offset` px below
// the window's top. Scroll events arrive with the next frames, so this waits (up to 3 s) for the
// marking to become the wanted one and reports what it last saw.
const markOf = (href) => (href ? [[href, true, '700', 'rgb(0, 123, 255)']] : []);
async function marksAfterScrolling(n, offset, wantedHref) {
  return ui.eval('helpwin', `
    const chapter = document.getElementById('chapter${n}');
    window.scrollTo({ top: window.scrollY + chapter.getBoundingClientRect().top - (${offset}), behavior: 'instant' });
    const read = () => Array.from(document.querySelectorAll('#toc a')).filter((a) => {
      const style = getComputedStyle(a);
      return a.classList.contains('active') || style.fontWeight !== '400' || style.color !== 'rgb(51, 51, 51)';
    }).map((a) => {
      const style = getComputedStyle(a);
      return [a.getAttribute('href'), a.classList.contains('active'), style.fontWeight, style.color];
    });
    const wanted = ${JSON.stringify(JSON.stringify(markOf(wantedHref)))};
    await ui.waitFor(() => JSON.stringify(read()) === wanted).catch(() => null);
    const box = chapter.getBoundingClientRect();
    return { spans: box.top <= 100 && box.bottom >= 100, marked: read() };`);
}

const problems = [];
async function expectMarks(what, n, offset, href) {
  const got = await marksAfterScrolling(n, offset, href);
  if (!got.spans && href) problems.push(what + ': the chapter does not span the 100 px line');
  if (JSON.stringify(got.marked) !== JSON.stringify(markOf(href))) problems.push(what + ': marked ' + JSON.stringify(got.marked));
}
// chapter 3 just reaching the line, well past it, then chapter 4 taking over and back again
await expectMarks('chapter 3 top at 98 px', 3, 98, '#chapter3');
await expectMarks('chapter 3 top at 10 px', 3, 10, '#chapter3');
await expectMarks('chapter 4 top at 40 px', 4, 40, '#chapter4');
await expectMarks('chapter 3 again', 3, 50, '#chapter3');
await expectMarks('back on the title page', 1, 400, null);
await ui.snapshot('helpwin', 'help_navigation_chapter.png');

// A contents link scrolls smoothly to its target and leaves the address alone.
const click = await ui.eval('helpwin', `
  window.scrollTo({ top: 0, behavior: 'instant' });
  const before = location.href;
  document.querySelector('#toc a[href="#section4-2"]').click();
  const target = document.getElementById('section4-2');
  await ui.waitFor(() => Math.abs(target.getBoundingClientRect().top) < 2);
  // let the smooth scroll come to rest; the target then sits at the top, within a pixel of rounding
  let lastY = -1;
  await ui.waitFor(async () => { const still = window.scrollY === lastY; lastY = window.scrollY; await ui.sleep(100); return still; });
  const active = () => document.querySelector('#toc a.active');
  await ui.waitFor(() => active() && active().getAttribute('href') === '#chapter4').catch(() => null);
  return { atTop: Math.abs(target.getBoundingClientRect().top) <= 1, sameAddress: location.href === before,
           marked: active() && active().getAttribute('href') };`);
if (JSON.stringify(click) !== JSON.stringify({ atTop: true, sameAddress: true, marked: '#chapter4' })) {
  problems.push('contents link: ' + JSON.stringify(click));
}

// Window widths. The Help window is 900 px wide and the driver cannot resize it, so other widths
// are simulated: each width media rule of the page is switched on or off as that width would
// switch it (and the breakpoints themselves are checked), then the real layout is measured.
// Only the page's own style sheet is looked into; the typesetter's sheet has no width rules.
const layouts = await ui.eval('helpwin', `
  const mediaRules = Array.from(document.styleSheets).filter((sheet) => sheet.href === null).flatMap((sheet) => Array.from(sheet.cssRules))
    .filter((rule) => rule instanceof CSSMediaRule && /max-width/.test(rule.conditionText));
  const breakpoints = mediaRules.map((rule) => Number(rule.conditionText.match(/max-width:\\s*(\\d+)px/)[1]));
  const toc = document.getElementById('toc');
  const toggle = document.querySelector('.toc-toggle');
  const main = document.querySelector('main');
  // Switching a width rule may start the panel's slide: apply the rules now (reading a style does)
  // and wait until every transition has run, however long a busy machine makes that.
  async function settle() {
    getComputedStyle(toc).transform;
    await Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => null)));
  }
  // The panel's slide after a click: wait for the wanted value and report what was last seen.
  async function settled(read, wanted) {
    await ui.waitFor(() => JSON.stringify(read()) === JSON.stringify(wanted)).catch(() => null);
    return read();
  }
  async function layoutAt(width) {
    if (width !== null) {
      mediaRules.forEach((rule, i) => { rule.media.mediaText = width <= breakpoints[i] ? 'all' : 'not all'; });
    }
    await settle();
    const layout = {
      width: width === null ? window.innerWidth : width,
      tocRight: Math.round(toc.getBoundingClientRect().right),
      tocWidth: Math.round(toc.getBoundingClientRect().width),
      toggle: getComputedStyle(toggle).display === 'none' ? null : toggle.textContent,
      main: [getComputedStyle(main).marginLeft, getComputedStyle(main).paddingLeft],
    };
    if (layout.toggle) {
      toggle.click();
      layout.openedLeft = await settled(() => Math.round(toc.getBoundingClientRect().left), 0);
      document.querySelector('#toc a[href="#chapter6"]').click();
      const target = document.getElementById('chapter6');
      await ui.waitFor(() => Math.abs(target.getBoundingClientRect().top) < 2);
      layout.afterChoice = await settled(() => ({ shown: toc.classList.contains('show'),
        tocRight: Math.round(toc.getBoundingClientRect().right) }), { shown: false, tocRight: 0 });
    }
    return layout;
  }
  const layouts = [breakpoints.slice().sort(), await layoutAt(null)];
  for (const width of [1200, 1024, 769, 768, 500]) layouts.push(await layoutAt(width));
  return layouts;`);
const wantedLayouts = [
  [1024, 768],
  { width: 900, tocRight: 250, tocWidth: 250, toggle: null, main: ['270px', '40px'] },
  { width: 1200, tocRight: 300, tocWidth: 300, toggle: null, main: ['320px', '40px'] },
  { width: 1024, tocRight: 250, tocWidth: 250, toggle: null, main: ['270px', '40px'] },
  { width: 769, tocRight: 250, tocWidth: 250, toggle: null, main: ['270px', '40px'] },
  { width: 768, tocRight: 0, tocWidth: 250, toggle: '☰ Sadržaj', main: ['0px', '20px'], openedLeft: 0,
    afterChoice: { shown: false, tocRight: 0 } },
  { width: 500, tocRight: 0, tocWidth: 250, toggle: '☰ Sadržaj', main: ['0px', '20px'], openedLeft: 0,
    afterChoice: { shown: false, tocRight: 0 } },
];
layouts.forEach((got, i) => {
  if (JSON.stringify(got) !== JSON.stringify(wantedLayouts[i])) problems.push('layout: ' + JSON.stringify(got));
});
await ui.snapshot('helpwin', 'help_navigation_narrow.png');

if (problems.length) throw new Error(problems.join('\n'));
return 'ok';
