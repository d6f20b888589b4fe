// Printing the manual: no contents column or toggle, the content at full width, every chapter
// on a new page, tables and formulas kept whole. The driver cannot print, so the page's print
// rules are switched on in the window (with the narrow rules too, as on an A4 page about 700 px
// wide) and the resulting layout is measured.
await ui.menu('help');
await ui.waitFor(async () => (await ui.windows()).some((w) => w.label === 'helpwin'));
// (the window shows about:blank, already complete, before the manual arrives)
await ui.waitFor(() => ui.eval('helpwin', "return document.readyState === 'complete' && document.querySelector('.katex') !== null;"));

const layout = await ui.eval('helpwin', `
  const mediaRules = Array.from(document.styleSheets).filter((sheet) => sheet.href === null)
    .flatMap((sheet) => Array.from(sheet.cssRules)).filter((rule) => rule instanceof CSSMediaRule);
  const printRules = mediaRules.filter((rule) => rule.conditionText === 'print');
  if (printRules.length !== 1) throw new Error(printRules.length + ' print rules');
  mediaRules.forEach((rule) => { rule.media.mediaText = 'all'; });
  await ui.sleep(100);
  const style = (el) => getComputedStyle(el);
  const main = document.querySelector('main');
  const unique = (values) => Array.from(new Set(values));
  return {
    toc: style(document.getElementById('toc')).display,
    toggle: style(document.querySelector('.toc-toggle')).display,
    main: [style(main).marginLeft, style(main).paddingLeft, Math.round(main.getBoundingClientRect().width) === window.innerWidth],
    chapterBreaks: unique(Array.from(document.querySelectorAll('.chapter')).map((c) => style(c).breakBefore)),
    tableBreaks: unique(Array.from(document.querySelectorAll('main table')).map((t) => style(t).breakInside)),
    equationBreaks: unique(Array.from(document.querySelectorAll('.equation')).map((e) => style(e).breakInside)),
  };`);
const wanted = {
  toc: 'none',
  toggle: 'none',
  main: ['0px', '0px', true],
  chapterBreaks: ['page'],
  tableBreaks: ['avoid'],
  equationBreaks: ['avoid'],
};
if (JSON.stringify(layout) !== JSON.stringify(wanted)) throw new Error('print layout: ' + JSON.stringify(layout));
return 'ok';
