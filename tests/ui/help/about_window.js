// The About window: version and name from the shell, the logo, the page's own security policy;
// Close closes it (the shell refuses, the page closes itself) and leaves the main window. Without
// the shell's interface the page still shows the build's version and closes itself.
await ui.menu('about');
await ui.waitFor(async () => (await ui.windows()).some((w) => w.label === 'about'));
await ui.waitFor(() => ui.eval('about', "return document.getElementById('ver').textContent !== 'Verzija …';"));

const problems = [];
const expect = (what, actual, wanted) => {
  if (JSON.stringify(actual) !== JSON.stringify(wanted)) {
    problems.push(what + ': ' + JSON.stringify(actual) + ' instead of ' + JSON.stringify(wanted));
  }
};

const page = await ui.eval('about', `
  const logo = document.querySelector('.wrap img');
  return {
    title: document.title,
    version: document.getElementById('ver').textContent,
    name: document.querySelector('h1').textContent,
    logo: [logo.getAttribute('src'), logo.alt, logo.naturalWidth, logo.naturalHeight, logo.getBoundingClientRect().width <= 128],
    policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    close: document.getElementById('btn-close').textContent,
    links: Array.from(document.querySelectorAll('.box a')).map((a) => a.protocol),
  };`);
expect('about page', page, {
  title: 'O programu — Vexamor',
  version: 'Verzija ' + ui.build.version,
  name: 'Vexamor',
  logo: ['./orvak_logo.png', 'Ikona programa', 2953, 1156, true],
  policy: "default-src 'self'; img-src 'self' data:; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'",
  close: 'Zatvori',
  links: ['mailto:', 'https:'],
});
await ui.snapshot('about', 'about_window.png');

// Without the shell's interface: the page's own script runs again with a `window` that has no
// shell interface and whose close() is recorded.
const fallback = await ui.eval('about', `
  const pageScript = document.querySelector('body script').textContent;
  document.getElementById('ver').textContent = 'Verzija …';
  const harness = document.createElement('script');
  harness.textContent = '(function (window) {' + pageScript +
    '})({ close: function () { document.body.dataset.closedByPage = "yes"; } });';
  document.body.appendChild(harness);
  await ui.waitFor(() => document.getElementById('ver').textContent !== 'Verzija …');
  document.getElementById('btn-close').click();
  await ui.waitFor(() => document.body.dataset.closedByPage === 'yes').catch(() => null);
  return { version: document.getElementById('ver').textContent, closed: document.body.dataset.closedByPage === 'yes' };`);
expect('without the shell', fallback, { version: 'Verzija ' + ui.build.version, closed: true });

// Close, on a fresh About window: the shell refuses, the page closes itself, main stays.
await ui.closeWindow('about');
await ui.waitFor(async () => !(await ui.windows()).some((w) => w.label === 'about'));
await ui.menu('about');
await ui.waitFor(() => ui.eval('about', "return document.title === 'O programu — Vexamor';"));
await ui.eval('about', "document.getElementById('btn-close').click();");
await ui.waitFor(async () => !(await ui.windows()).some((w) => w.label === 'about'))
  .catch(() => problems.push('Close did not close the About window'));
expect('windows after Close', (await ui.windows()).map((w) => w.label), ['main']);

if (problems.length) throw new Error(problems.join('\n'));
return 'ok';
